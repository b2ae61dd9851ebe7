#pragma once
// The built-in Oracle keyword list: reserved words, keywords, built-in function and data type
// names, hint and parameter words.

#include <QStringList>
#include <QStringView>

// Appends the 961 built-in words to List in their fixed order; what List held stays in front and
// nothing is sorted or de-duplicated.
void AddReservedWords(QStringList& List);

// True when the built-in list holds word, compared without regard to case.
bool IsReservedWord(QStringView word);
