// How the program reads files of unknown encoding, measured on real texts nobody here wrote: the
// held-out words, phrases and sentences of every language installed (tests/support/realtexts.h),
// each as a file of its UTF-8 bytes and, where GBK holds it, of its GBK bytes, read under the ANSI
// and the UTF-8 option; beside them what ICU's charset detector and uchardet make of the same
// files. Texts of 7-bit ASCII read the same under every option and are left out.
//
//   bench_textsniff [texts per language] [tuning]   (default 5000)
//
// With "tuning", the texts are made of the words the tables were measured on: for setting the
// sniffer's margin, which the held-out words never see.
//
// Prints, per language and over all, how many files come back different in each of the four
// cells (UTF-8 file under UTF-8 and under ANSI, GBK file under ANSI and under UTF-8) and for each
// detector. Aims: under the matching option at most 1 in 10,000 wrong over all and 1 in 1,000 in
// any language; under the other at most 1 in 1,000; no language worse than either detector.

#include "support/realtexts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int perLanguage = argc > 1 ? std::atoi(argv[1]) : 5000;
    const bool tuning = argc > 2 && QByteArray(argv[2]) == "tuning";
    const QList<zqtest::LanguageTexts> languages = zqtest::HeldOutTexts(perLanguage, tuning);
    std::printf("%-14s %7s %6s %6s %6s %6s | %7s %6s %6s %6s %6s\n", "language", "UTF-8", "u/U8", "u/ANSI", "ICU",
                "uchar", "GBK", "g/ANSI", "g/U8", "ICU", "uchar");
    zqtest::SniffTally all;
    QList<zqtest::SniffTally> tallies;
    for (const zqtest::LanguageTexts& language : languages) {
        const zqtest::SniffTally t = zqtest::TallySniffing(language, true);
        std::printf("%-14s %7d %6d %6d %6d %6d | %7d %6d %6d %6d %6d\n", qPrintable(t.language), t.utf8Files,
                    t.utf8AsUtf8, t.utf8AsAnsi, t.icuUtf8, t.uchardetUtf8, t.gbkFiles, t.gbkAsAnsi, t.gbkAsUtf8,
                    t.icuGbk, t.uchardetGbk);
        if (!t.examples.isEmpty())
            std::printf("    read wrong: %s\n", qPrintable(t.examples.join(u" | ")));
        if (!t.otherExamples.isEmpty())
            std::printf("    read wrong under the other option: %s\n", qPrintable(t.otherExamples.join(u" | ")));
        all.utf8Files += t.utf8Files;
        all.gbkFiles += t.gbkFiles;
        all.utf8AsUtf8 += t.utf8AsUtf8;
        all.utf8AsAnsi += t.utf8AsAnsi;
        all.gbkAsAnsi += t.gbkAsAnsi;
        all.gbkAsUtf8 += t.gbkAsUtf8;
        all.icuUtf8 += t.icuUtf8;
        all.icuGbk += t.icuGbk;
        all.uchardetUtf8 += t.uchardetUtf8;
        all.uchardetGbk += t.uchardetGbk;
        tallies.append(t);
    }
    std::printf("%-14s %7d %6d %6d %6d %6d | %7d %6d %6d %6d %6d\n", "all", all.utf8Files, all.utf8AsUtf8,
                all.utf8AsAnsi, all.icuUtf8, all.uchardetUtf8, all.gbkFiles, all.gbkAsAnsi, all.gbkAsUtf8, all.icuGbk,
                all.uchardetGbk);
    const double files = std::max(1, all.utf8Files + all.gbkFiles);
    std::printf("wrong under the matching option: %d of %.0f (1 in %.0f); under the other: %d (1 in %.0f)\n",
                all.utf8AsUtf8 + all.gbkAsAnsi, files, files / std::max(1, all.utf8AsUtf8 + all.gbkAsAnsi),
                all.utf8AsAnsi + all.gbkAsUtf8, files / std::max(1, all.utf8AsAnsi + all.gbkAsUtf8));
    int worse = 0;
    for (const zqtest::SniffTally& t : tallies) {
        const int mine = t.utf8AsUtf8 + t.gbkAsAnsi;
        if (mine > t.icuUtf8 + t.icuGbk || mine > t.uchardetUtf8 + t.uchardetGbk) {
            std::printf("more wrong than a detector: %s\n", qPrintable(t.language));
            ++worse;
        }
    }
    std::printf("languages: %lld, more wrong than a detector under the matching option: %d\n",
                static_cast<long long>(tallies.size()), worse);
    return 0;
}
