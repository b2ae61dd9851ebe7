#pragma once
// Real texts of many languages that nobody here wrote, for judging how the program reads files of
// unknown encoding.
//
// The sniffer's tables (scripts/gen-textsniff-tables.py) are made from spell-checking dictionaries,
// word lists, Chinese phrase and frequency lists, manual pages and CLDR data. It is judged on texts
// from other sources, which the tables never saw (ScriptTexts): the translated messages of the
// gettext catalogs of the command-line tools and libraries below the desktop, the iso-codes
// package's names of countries, languages, currencies and scripts, and Chinese fortunes, ancient
// and modern (fortunes-zh). scripts/setup installs them.
//
// HeldOutTexts builds words, phrases and sentences of 1 to 40 characters from the dictionaries'
// words that the generator held out of the tables: texts to write and read back, not to judge the
// sniffer on, since they are other words of the very lists the tables came from.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zqtest {

struct LanguageTexts {
    QString language; // the dictionary's name: "hy_AM", "vi_VN", "zh" ...
    QStringList texts;
};

// Up to perLanguage texts of each language; empty when no dictionary is installed. tuning: of the
// words the tables were made from instead, for setting the sniffer's margin without the held-out
// words.
QList<LanguageTexts> HeldOutTexts(int perLanguage, bool tuning = false);

// The held-out texts, one line each, of every locale's catalogs (the language is the locale's
// folder: "fr", "zh_CN", "sr@latin" ...) and the Chinese fortunes ("zh_fortunes"): each text once,
// without the texts of 7-bit ASCII. Up to perLanguage of each language and perChinese of each
// Chinese one ("zh..."), chosen by a hash of the text: a larger sample holds the smaller one. Read
// once per program.
QList<LanguageTexts> ScriptTexts(int perLanguage, int perChinese);

// What a charset detector makes of bytes, decoded in the charset it names: ICU's and uchardet's.
// A null string when it names none or one ICU cannot decode.
QString IcuDetected(const QByteArray& bytes);
QString UchardetDetected(const QByteArray& bytes);

// How the program reads files of each text, per language: the four cells of a file's encoding and
// the option it is read under, and the two detectors on the same files.
struct SniffTally {
    QString language;
    int utf8Files = 0, gbkFiles = 0;
    int utf8AsUtf8 = 0, utf8AsAnsi = 0, gbkAsAnsi = 0, gbkAsUtf8 = 0; // read wrong
    int icuUtf8 = 0, icuGbk = 0, uchardetUtf8 = 0, uchardetGbk = 0;   // read wrong
    QStringList examples;      // some texts read wrong under the option that matches the file
    QStringList otherExamples; // and under the other option
};
// Texts of 7-bit ASCII read the same under every option and are left out. detectors: also run
// ICU's detector and uchardet.
SniffTally TallySniffing(const LanguageTexts& texts, bool detectors);

// Texts to write and read back: phrases of more than thirty scripts (names, places, greetings;
// combining marks, emoji, characters beyond the BMP), then up to perLanguage held-out texts of
// each installed dictionary.
struct RealText {
    QString Language; // the dictionary's name ("vi_VN"), or the language of the phrases
    QStringList Texts;
    bool Dictionary = false; // texts of a dictionary
};
QList<RealText> RealTexts(int perLanguage = 40);

} // namespace zqtest
