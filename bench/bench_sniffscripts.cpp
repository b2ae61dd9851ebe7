// How the program reads files without a byte-order mark, measured on real text as it stands in
// scripts (tests/support/sniffmeasure.h): each held-out text of every language installed (gettext
// catalogs, iso-codes, Chinese fortunes; never the sources of the sniffer's tables) as a literal of
// an UPDATE, a comment line, alone, and its first word cut to one, two and three characters as a
// short literal, in UTF-8 and in GBK, read under the UTF-8 and the ANSI option; side by side with
// the reader as it was at e9f73b0 when the build holds it.
//
//   bench_sniffscripts [texts per language] [texts per Chinese language] [threads]
//                      (defaults: 5000, all of them, the machine's cores)
//   bench_sniffscripts --texts FILE [threads]
//                      the texts of FILE instead, one "language<TAB>text" a line: texts of the
//                      tables' own sources (gen-textsniff-tables.py --tuning-texts) to set margins
//                      and weights on, so that the held-out texts stay a judge; or more held-out
//                      texts, of packages nothing here is made from (more-heldout-texts.py)
//
// Prints the files and how many of them each reader read wrong, over all languages and for
// Chinese, per form, encoding and option; then every language's cells that either reader read
// wrong, with some texts read wrong now; then the limits the reader must keep, PASS or FAIL each;
// and how long it took.

#include "support/sniffmeasure.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace zqtest;

const char* const kCells[2][2] = {{"UTF-8/UTF-8", "UTF-8/ANSI"}, {"GBK/UTF-8", "GBK/ANSI"}};

QString Old(const SniffMeasure& measure, qint64 wrong)
{
    return measure.old ? QString::number(wrong) : QStringLiteral("-");
}

void PrintTotals(const SniffMeasure& measure, const char* title, bool chinese)
{
    std::printf("\n== %s: files, read wrong by the reader at e9f73b0, read wrong now\n", title);
    std::printf("%-8s %-12s %9s %8s %8s\n", "form", "file/option", "files", "e9f73b0", "now");
    for (int form = 0; form < kScriptForms; ++form)
        for (int bytes : {Utf8File, GbkFile})
            for (int option : {Utf8Option, AnsiOption}) {
                SniffCell sum;
                for (const LanguageSniff& language : measure.languages) {
                    if (chinese && !ChineseLanguage(language.language))
                        continue;
                    const SniffCell& cell = language.cells[form][bytes][option];
                    sum.files += cell.files;
                    sum.wrongOld += cell.wrongOld;
                    sum.wrongNow += cell.wrongNow;
                }
                std::printf("%-8s %-12s %9lld %8s %8lld\n", qPrintable(FormName(ScriptForm(form))), kCells[bytes][option],
                            sum.files, qPrintable(Old(measure, sum.wrongOld)), sum.wrongNow);
            }
}

void PrintLanguages(const SniffMeasure& measure)
{
    std::printf("\n== per language: the cells read wrong (files, e9f73b0, now; some texts read wrong now)\n");
    for (const LanguageSniff& language : measure.languages) {
        bool header = false;
        for (int form = 0; form < kScriptForms; ++form)
            for (int bytes : {Utf8File, GbkFile})
                for (int option : {Utf8Option, AnsiOption}) {
                    const SniffCell& cell = language.cells[form][bytes][option];
                    if (cell.wrongNow == 0 && cell.wrongOld == 0)
                        continue;
                    if (!header)
                        std::printf("%s (%lld texts)\n", qPrintable(language.language), language.texts);
                    header = true;
                    std::printf("  %-8s %-12s %7lld %6s %6lld  %s\n", qPrintable(FormName(ScriptForm(form))),
                                kCells[bytes][option], cell.files, qPrintable(Old(measure, cell.wrongOld)), cell.wrongNow,
                                qPrintable(cell.examples.mid(0, 2).join(QStringLiteral(" | ")).left(300)));
                }
    }
}

// The texts of a file of "language<TAB>text" lines, each language's lines together.
QList<LanguageTexts> TextsOf(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    QList<LanguageTexts> languages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString language = QString::fromUtf8(line.first(tab));
        if (languages.isEmpty() || languages.last().language != language)
            languages.append({language, {}});
        languages.last().texts.append(QString::fromUtf8(line.sliced(tab + 1)));
    }
    return languages;
}

} // namespace

int main(int argc, char** argv)
{
    const bool file = argc > 2 && std::strcmp(argv[1], "--texts") == 0;
    const int perLanguage = argc > 1 && !file ? std::atoi(argv[1]) : 5000;
    const int perChinese = argc > 2 && !file ? std::atoi(argv[2]) : 1 << 30;
    const int threads = argc > 3 ? std::atoi(argv[3]) : int(std::max(1u, std::thread::hardware_concurrency()));
    QElapsedTimer timer;
    timer.start();
    const QList<LanguageTexts> languages = file ? TextsOf(argv[2]) : ScriptTexts(perLanguage, perChinese);
    const qint64 reading = timer.restart();
    const SniffMeasure measure = MeasureScripts(languages, threads);
    const qint64 measuring = timer.elapsed();

    qint64 texts = 0;
    QStringList counts;
    for (const LanguageSniff& language : measure.languages) {
        texts += language.texts;
        counts.append(QStringLiteral("%1 %2").arg(language.language).arg(language.texts));
    }
    std::printf("%s: %lld of %lld languages (%s)\n", file ? argv[2] : "held-out texts", texts, static_cast<long long>(measure.languages.size()),
                qPrintable(counts.join(QStringLiteral(", "))));
    if (!measure.old)
        std::printf("the reader at e9f73b0 is not in this build (no history when it was configured): now only\n");
    PrintTotals(measure, "every language", false);
    PrintTotals(measure, "Chinese", true);
    PrintLanguages(measure);

    std::printf("\n== limits\n");
    int failed = 0;
    for (const SniffLimit& limit : ScriptLimits(measure)) {
        failed += !limit.pass;
        std::printf("%s  %s: %lld of %lld wrong, %s\n", limit.pass ? "PASS" : "FAIL", qPrintable(limit.what), limit.wrong,
                    limit.files, qPrintable(limit.limit));
        if (!limit.pass && !limit.detail.isEmpty())
            std::printf("      %s\n", qPrintable(limit.detail.left(600)));
    }
    std::printf("limits failed: %d\n", failed);
    std::printf("reading the texts: %.1f s; measuring on %d threads: %.1f s\n", reading / 1000.0, threads, measuring / 1000.0);
    return 0;
}
