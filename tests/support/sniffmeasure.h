#pragma once
// How the program reads real text as it stands in scripts, in files without a byte-order mark:
// each held-out text (realtexts.h, ScriptTexts) as a string literal of an UPDATE, as a comment line,
// alone, and its first word cut to one, two and three characters as a short literal, each file in
// UTF-8 and, where GBK holds it, in GBK, read by TextEncoding::decodeFile under the ANSI and the
// UTF-8 option. Right is the text of the file as it was written. Beside it, when the build holds
// it, the reader as it was at e9f73b0.

#include "support/realtexts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zqtest {

enum class ScriptForm { Literal, Comment, Whole, Piece1, Piece2, Piece3 };
constexpr int kScriptForms = 6;
QString FormName(ScriptForm form);

// The script files of a text, as (form, file text): the literal, the comment and the text alone;
// the pieces of its first word that holds more than ASCII, where it has that many characters.
QList<std::pair<ScriptForm, QString>> ScriptFiles(const QString& text);

// How often the files of one form, in one encoding, under one option were read wrong.
struct SniffCell {
    qint64 files = 0;
    qint64 wrongNow = 0;
    qint64 wrongOld = 0; // by the reader at e9f73b0
    QStringList examples; // texts read wrong now, with what they read as
};

enum FileBytes { Utf8File, GbkFile };
enum ReadOption { Utf8Option, AnsiOption };

struct LanguageSniff {
    QString language;
    qint64 texts = 0;
    SniffCell cells[kScriptForms][2][2]; // [form][FileBytes][ReadOption]
};

struct SniffMeasure {
    bool old = false; // the reader at e9f73b0 was measured too
    QList<LanguageSniff> languages;
};

// Whether this build holds the reader at e9f73b0 (its history was there when it was configured).
bool HasReaderE9f73b0();

// Every text's files, each language's texts in the order given, on up to threads threads.
SniffMeasure MeasureScripts(const QList<LanguageTexts>& languages, int threads);

// The languages whose texts are Chinese: zh_CN, zh_TW, zh_HK, the fortunes ...
bool ChineseLanguage(const QString& language);

// A limit the reader must keep: wrong at most files / per (so many in `per` at most).
struct SniffLimit {
    QString what;
    qint64 wrong = 0, files = 0;
    QString limit; // "1 in 10000", "no more than at e9f73b0 (12)"
    bool pass = true;
    QString detail; // the languages that fail it, a few examples
};
// The limits the reader must keep on held-out text: Chinese of every form, encoding and option;
// UTF-8 of every language; no cell worse than the reader at e9f73b0 (when measured).
QList<SniffLimit> ScriptLimits(const SniffMeasure& measure);

} // namespace zqtest
