#pragma once
// Real text in many languages for tests that write text and read it back: phrases of more than
// thirty scripts (names, places, greetings; combining marks, emoji, characters beyond the BMP),
// and words of the spell-checking dictionaries the package manager installed, which nobody here
// wrote.

#include <QList>
#include <QString>
#include <QStringList>

namespace zqtest {

struct RealText {
    QString Language; // the dictionary's name ("vi_VN"), or the language of the phrases
    QStringList Texts;
    bool Dictionary = false; // words of a dictionary
};

// The phrases, then up to wordsPerDictionary words of each UTF-8 dictionary of
// /usr/share/hunspell (one per language, spread over the whole list), when there are any.
QList<RealText> RealTexts(int wordsPerDictionary = 40);

} // namespace zqtest
