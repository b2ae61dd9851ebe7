// Speed of the comment stripper and the statement parser on a large generated script, at two
// sizes so that the rates show whether the work grows linearly, the lenient parse of its
// statements with CR LF and with LF line ends (aim: the same rate), and a few degenerate texts.
// Run: build/bench/bench_sqltext [megabytes]   (default 10)

#include "sqltext/zqsqlparse.h"
#include "sqltext/zqstripper.h"

#include "benchtime.h"
#include "sqlscript.h"

#include <QElapsedTimer>
#include <cstdio>

using bench::generateStatements;
using bench::rate;

namespace {

double stripRate(const QString& text)
{
    // Split before the clock starts, so that only the stripping is timed. Text without CR LF stays
    // a single line, which the one-line degenerate texts rely on.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QElapsedTimer timer;
    timer.start();
    StripSQLComments(lines, false);
    return rate(text.size(), timer.nsecsElapsed());
}

// Parses each statement in a call of its own. The caller's errorText selects the column: the
// strict one passes a text, the lenient one an empty string.
double parseRate(const QStringList& statements, const QString& errorText)
{
    qsizetype chars = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& s : statements) {
        // Fresh lists for every statement, so that no results pile up from one to the next; making
        // and freeing them is part of the measured time.
        TzqParseList columns, tables, orderBy;
        QStringList where, groupBy, having;
        QString viewName;
        try {
            ParseSQL(s, columns, tables, orderBy, where, groupBy, having, errorText, viewName);
        } catch (const ESQLParseError&) {
        }
        // Stands after the catch, so a statement that ends in a parse error still counts with its
        // full length and the loop goes on.
        chars += s.size();
    }
    return rate(chars, timer.nsecsElapsed());
}

// Hands the whole text to one lenient ParseSQL call, where parseRate makes a call per statement;
// this shows how a single parse copes with a very long input.
double parseWholeRate(const QString& text)
{
    TzqParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    QElapsedTimer timer;
    timer.start();
    try {
        ParseSQL(text, columns, tables, orderBy, where, groupBy, having, QString(), viewName);
    } catch (const ESQLParseError&) {
    }
    return rate(text.size(), timer.nsecsElapsed());
}

} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
    std::printf("machine load %.1f\n", bench::loadAverage());
    std::printf("Mixed script (rates in MB of text per second; 1 MB = 1e6 characters)\n");
    std::printf("%10s %12s %14s %14s\n", "size MB", "strip", "parse strict", "parse lenient");
    // By default 2.5 and 10 million characters. Linear work gives both rows about the same rate;
    // quadratic work would cut the rate of the larger to about a quarter.
    for (double size : {megabytes / 4, megabytes}) {
        const QStringList statements = generateStatements(qsizetype(size * 1e6));
        const QString text = statements.join(QStringLiteral("\r\n"));
        std::printf("%10.1f %12.1f %14.1f %14.1f\n", text.size() / 1e6, stripRate(text),
                    parseRate(statements, QStringLiteral("error")), parseRate(statements, QString()));
    }

    std::printf("\nLenient parse by line ends (MB/s)%13s %12s\n", "CR LF", "LF");
    // Takes its string by value, so the replacement leaves the caller's CR LF text as it was.
    const auto withLf = [](QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    for (double size : {megabytes / 4, megabytes}) {
        const QStringList crlf = generateStatements(qsizetype(size * 1e6));
        QStringList lf;
        for (const QString& s : crlf)
            lf << withLf(s);
        // The LF copy is shorter, but parseRate divides by the characters it was given, so the two
        // rates compare per character.
        std::printf("mixed statements, %5.1f MB %14.1f %12.1f\n", size, parseRate(crlf, QString()), parseRate(lf, QString()));
    }
    {
        const qsizetype n = qsizetype(megabytes * 1e6);
        // The divisors need only be near the length of the repeated piece, as the rate uses the
        // real size: n / 16 pieces of 14 characters make 8.75 million for n = 10 million. The
        // closing Y = 2 completes the last AND.
        const QString where = QStringLiteral("SELECT A\r\n  FROM T\r\n WHERE ")
            + QString(QStringLiteral("X = 1\r\n   AND ")).repeated(n / 16) + QStringLiteral("Y = 2");
        const QString many = QString(QStringLiteral("SELECT A\r\n  FROM T\r\n WHERE B = 1;\r\n")).repeated(n / 34);
        std::printf("%-32s %12.1f %12.1f\n", "one WHERE of many lines", parseWholeRate(where), parseWholeRate(withLf(where)));
        std::printf("%-32s %12.1f %12.1f\n", "many short statements", parseWholeRate(many), parseWholeRate(withLf(many)));
    }

    // Degenerate texts: every one must stay linear.
    const qsizetype n = qsizetype(megabytes * 1e6);
    // Each text repeats one small piece up to about n characters. Only the blank lines contain CR
    // LF, so the stripper gets every other text as one huge line. The parentheses nest n / 2 deep,
    // 5 million by default, a depth at which a call per level would exhaust the stack.
    struct Degenerate {
        const char* name;
        QString text;
    } degenerate[] = {
        {"one line of many comments", QString(QStringLiteral("a/**/")).repeated(n / 5)},
        {"one line of hyphens and slashes", QString(QStringLiteral("-/")).repeated(n / 2)},
        {"many blank lines", QStringLiteral("SELECT A\r\n") + QString(QStringLiteral("\r\n")).repeated(n / 2) + QStringLiteral("FROM T")},
        {"one huge select item", QStringLiteral("SELECT ") + QString(QStringLiteral("A ")).repeated(n / 2) + QStringLiteral("FROM T")},
        {"one huge WHERE", QStringLiteral("SELECT A FROM T WHERE ") + QString(QStringLiteral("X=1 AND ")).repeated(n / 8)},
        {"many statements", QString(QStringLiteral("SELECT A FROM T ")).repeated(n / 16)},
        {"deep parentheses", QStringLiteral("SELECT ") + QString(n / 2, u'(') + QString(n / 2, u')') + QStringLiteral(" FROM T")},
    };
    std::printf("\nDegenerate texts of %.1f MB\n%-34s %12s %14s\n", megabytes, "", "strip", "parse lenient");
    // These run at one size only, so a text that does not stay linear shows as a rate far below
    // the others or the mixed script's.
    for (const Degenerate& d : degenerate)
        std::printf("%-34s %12.1f %14.1f\n", d.name, stripRate(d.text), parseWholeRate(d.text));
    return 0;
}
