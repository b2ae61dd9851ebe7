// Speed of the SQL formatter on a large generated script of SQL and PL/SQL, at two sizes so that
// the rates show whether the work grows linearly, and on a few degenerate texts.
// Run: build/bench/bench_format [megabytes]   (default 10)

#include "core/zqoption.h"
#include "sqltext/zqformat.h"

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
    std::printf("Mixed script (MB of text per second; 1 MB = 1e6 characters)\n%10s %12s %12s\n",
                "size MB", "defaults", "other layout");
    for (double size : {megabytes / 4, megabytes}) {
        const QString text = bench::generateStatements(qsizetype(size * 1e6)).join(QStringLiteral("\r\n"));
        FormatOption = TFormatOption();
        const double defaults = formatRate(text);
        FormatOption = TFormatOption{2, 0, 1, 1, 1, 1, 2};
        std::printf("%10.1f %12.1f %12.1f\n", text.size() / 1e6, defaults, formatRate(text));
    }

    // Degenerate texts: every one must stay linear.
    FormatOption = TFormatOption();
    const qsizetype n = qsizetype(megabytes * 1e6);
    struct Degenerate {
        const char* name;
        QString text;
    } degenerate[] = {
        {"deep block nesting", QString(QStringLiteral("BEGIN ")).repeated(n / 12) + QString(QStringLiteral("END; ")).repeated(n / 10)},
        {"blank run before a clause", QStringLiteral("SELECT A") + QString(n, u' ') + QStringLiteral("FROM T")},
        {"line breaks in a select list", QStringLiteral("SELECT A") + QString(QStringLiteral("\r\n")).repeated(n / 2) + QStringLiteral("FROM T")},
        {"line breaks in a condition", QStringLiteral("SELECT A FROM T WHERE B = 1") + QString(QStringLiteral("\r\n")).repeated(n / 2) + QStringLiteral("AND C = 2")},
        {"hyphens and slashes", QStringLiteral("SELECT ") + QString(QStringLiteral("-/")).repeated(n / 2)},
        {"many comments after commas", QStringLiteral("SELECT A") + QString(QStringLiteral(", /* c */ B")).repeated(n / 11)},
        {"one long word", QStringLiteral("SELECT ") + QString(n, u'X')},
        {"unclosed literal", QStringLiteral("SELECT 'A") + QString(QStringLiteral("B\r\n")).repeated(n / 3)},
    };
    std::printf("\nDegenerate texts of %.1f MB\n", megabytes);
    for (const Degenerate& d : degenerate)
        std::printf("%-34s %12.1f\n", d.name, formatRate(d.text));
    return 0;
}
