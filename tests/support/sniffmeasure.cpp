/*
 * Turns held-out texts into small script files, encodes each as UTF-8 and, where possible, GBK,
 * reads them back under both options and counts the texts that come back changed. MeasureScripts
 * shares the languages out among threads, each filling one result of its own; ScriptFiles builds
 * the files and MeasureFile does the counting. ScriptLimits then sums the cells over languages and
 * forms and judges the sums against fixed rates and, when the build holds the older reader,
 * against its counts.
 */
#include "sniffmeasure.h"

#include "platform/textcodec.h"
#include "platform/textencoding.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <optional>
#include <thread>

#ifdef ZQ_READER_E9F73B0
#include "textsniff_e9f73b0.h"
#endif

namespace zqtest {

using zq::TextEncoding;

namespace {

// Indexed by ReadOption, so the order must stay that of the enum: UTF-8 at 0, ANSI at 1.
const TextEncoding::Kind kOptions[2] = {TextEncoding::Utf8, TextEncoding::Ansi};

bool Ascii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool WordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The first word of text that holds more than ASCII: letters, marks and digits between anything
// else. Chinese, Japanese or Thai run on without blanks: their first word is the whole run.
QString FirstWord(const QString& text)
{
    // Works on code points, so that a character outside the basic plane is not cut into its two
    // surrogates.
    const QList<uint> codes = text.toUcs4();
    for (qsizetype at = 0; at < codes.size();) {
        if (!WordCharacter(codes[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        bool wide = false;
        for (; end < codes.size() && WordCharacter(codes[end]); ++end)
            wide = wide || codes[end] >= 0x80;
        if (wide)
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData() + at), end - at);
        // A word of ASCII alone is passed over whole: "ID 编号" gives "编号", while "T表1" is one word
        // and is returned with its ASCII parts.
        at = end;
    }
    return QString();
}

// Doubles the quotes inside, as SQL literals need: O'Brien becomes 'O''Brien'.
QString Quoted(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The reader at e9f73b0: its decodeFile, a mark or else its sniffer's verdict.
std::optional<QString> DecodeE9f73b0([[maybe_unused]] const QByteArray& bytes, [[maybe_unused]] TextEncoding::Kind asked)
{
#ifdef ZQ_READER_E9F73B0
    TextEncoding::Kind kind = asked;
    const qsizetype skip = TextEncoding::of(asked).markOf(bytes, &kind);
    if (skip == 0)
        kind = zq::e9f73b0::SniffEncoding(bytes, asked);
    return TextEncoding::of(kind).decode(bytes.mid(skip));
#else
    // An empty optional differs from every text, so a caller that compared it would count each
    // file as wrong; MeasureFile asks only when told that the reader is there.
    return std::nullopt;
#endif
}

// What a misread file shows: its first line read wrong, as written and as read.
QString Misread(const QString& text, const QString& read)
{
    const QStringList written = text.split(u'\n'), shown = read.split(u'\n');
    for (qsizetype i = 0; i < written.size(); ++i)
        if (i >= shown.size() || shown[i] != written[i])
            return written[i] + QStringLiteral(" → ") + (i < shown.size() ? shown[i] : QString());
    // Reached when every written line was read right and the reading only has more lines after
    // them.
    return text + QStringLiteral(" → ") + read;
}

// Counts one file in its cell. Any difference from the written text makes it wrong, and the first
// four misreadings are kept as examples.
void MeasureFile(SniffCell& cell, const QString& text, const QByteArray& bytes, TextEncoding::Kind option, bool old)
{
    ++cell.files;
    const QString now = TextEncoding::of(option).decodeFile(bytes);
    if (now != text) {
        ++cell.wrongNow;
        if (cell.examples.size() < 4)
            cell.examples.append(Misread(text, now));
    }
    if (old)
        cell.wrongOld += DecodeE9f73b0(bytes, option) != text;
}

LanguageSniff MeasureLanguage(const LanguageTexts& language, bool old)
{
    LanguageSniff out;
    out.language = language.language;
    out.texts = language.texts.size();
    QSet<QString> pieces; // each piece once in a language: many texts start with the same word
    for (const QString& text : language.texts) {
        for (const auto& [form, file] : ScriptFiles(text)) {
            // Relies on the pieces standing last in ScriptForm; the literal, comment and whole
            // forms are measured for every text, even for repeated ones.
            if (form >= ScriptForm::Piece1) {
                if (pieces.contains(file))
                    continue;
                pieces.insert(file);
            }
            auto& cells = out.cells[int(form)];
            const QByteArray utf8 = file.toUtf8();
            for (int option = 0; option < 2; ++option)
                MeasureFile(cells[Utf8File][option], file, utf8, kOptions[option], old);
            // Text that GBK cannot hold exactly yields no GBK file, so the GBK cells may count
            // fewer files than the UTF-8 cells of the same form.
            if (const std::optional<QByteArray> gbk = zq::AnsiEncodeExact(file))
                for (int option = 0; option < 2; ++option)
                    MeasureFile(cells[GbkFile][option], file, *gbk, kOptions[option], old);
        }
    }
    return out;
}

// The cells of the given forms, file bytes and option, summed over the languages chosen.
SniffCell Sum(const SniffMeasure& measure, const std::function<bool(const QString&)>& languages,
              const QList<ScriptForm>& forms, int bytes, int option)
{
    SniffCell sum;
    for (const LanguageSniff& language : measure.languages) {
        if (!languages(language.language))
            continue;
        for (const ScriptForm form : forms) {
            const SniffCell& cell = language.cells[int(form)][bytes][option];
            sum.files += cell.files;
            sum.wrongNow += cell.wrongNow;
            sum.wrongOld += cell.wrongOld;
            // Three examples at most for the whole sum, each marked with its language; the earlier
            // languages fill them first.
            for (const QString& example : cell.examples)
                if (sum.examples.size() < 3)
                    sum.examples.append(language.language + QStringLiteral(": ") + example);
        }
    }
    return sum;
}

// Indexed by FileBytes, then by ReadOption.
const char* const kCellNames[2][2] = {{"UTF-8 under UTF-8", "UTF-8 under ANSI"}, {"GBK under UTF-8", "GBK under ANSI"}};

const QList<ScriptForm> kTexts = {ScriptForm::Literal, ScriptForm::Comment, ScriptForm::Whole};
const QList<ScriptForm> kShortPieces = {ScriptForm::Piece2, ScriptForm::Piece3};

// At most one in `per` wrong.
SniffLimit Rate(const QString& what, const SniffCell& cell, qint64 per)
{
    SniffLimit limit;
    limit.what = what;
    limit.wrong = cell.wrongNow;
    limit.files = cell.files;
    limit.limit = QStringLiteral("1 in %1").arg(per);
    // Multiplies rather than divides, so nothing is rounded: at 1 in 10000, one wrong of 10000
    // files passes (10000 <= 10000) and one of 9999 fails. No files at all pass.
    limit.pass = cell.wrongNow * per <= cell.files;
    limit.detail = cell.examples.join(QStringLiteral(" | "));
    return limit;
}

// At most one in `per` wrong in every language.
SniffLimit RateEach(const QString& what, const SniffMeasure& measure, const QList<ScriptForm>& forms, int bytes,
                    int option, qint64 per)
{
    SniffLimit limit;
    limit.what = what;
    limit.limit = QStringLiteral("1 in %1 in each language").arg(per);
    QStringList failing;
    for (const LanguageSniff& language : measure.languages) {
        // The totals reported cover all languages, but each is judged alone. At 1 in 1000,
        // languages with 0 wrong of 5000 and 6 of 1000 come to 6 of 6000, which would pass as a
        // sum; the second still fails, since 6000 > 1000.
        const SniffCell cell = Sum(measure, [&](const QString& l) { return l == language.language; }, forms, bytes, option);
        limit.files += cell.files;
        limit.wrong += cell.wrongNow;
        if (cell.wrongNow * per > cell.files)
            failing.append(QStringLiteral("%1 %2/%3").arg(language.language).arg(cell.wrongNow).arg(cell.files));
    }
    limit.pass = failing.isEmpty();
    limit.detail = failing.join(QStringLiteral(", "));
    return limit;
}

// Compares bare counts, which is fair because both readers were given the same files. Needs a
// measure taken with the older reader: without it wrongOld stays 0 and a single misreading would
// fail.
SniffLimit NoWorse(const QString& what, const SniffCell& cell)
{
    SniffLimit limit;
    limit.what = what;
    limit.wrong = cell.wrongNow;
    limit.files = cell.files;
    limit.limit = QStringLiteral("at most %1 (e9f73b0)").arg(cell.wrongOld);
    limit.pass = cell.wrongNow <= cell.wrongOld;
    if (!limit.pass)
        limit.detail = cell.examples.join(QStringLiteral(" | "));
    return limit;
}

} // namespace

QString FormName(ScriptForm form)
{
    switch (form) {
    case ScriptForm::Literal: return QStringLiteral("literal");
    case ScriptForm::Comment: return QStringLiteral("comment");
    case ScriptForm::Whole: return QStringLiteral("alone");
    case ScriptForm::Piece1: return QStringLiteral("1 char");
    case ScriptForm::Piece2: return QStringLiteral("2 chars");
    case ScriptForm::Piece3: return QStringLiteral("3 chars");
    }
    return QString();
}

QList<std::pair<ScriptForm, QString>> ScriptFiles(const QString& text)
{
    QList<std::pair<ScriptForm, QString>> files = {
        {ScriptForm::Literal, QStringLiteral("SELECT COUNT(*) FROM T;\nUPDATE T SET C = %1 WHERE ID = 1;\nCOMMIT;\n").arg(Quoted(text))},
        {ScriptForm::Comment, QStringLiteral("SELECT COUNT(*) FROM T;\n-- %1\nCOMMIT;\n").arg(text)},
        {ScriptForm::Whole, text},
    };
    // Cut between characters as the reader sees them: a letter with its marks is one.
    const QString word = FirstWord(text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    for (int n = 1; n <= 3; ++n) {
        // The finder gives -1 once the word is used up, so a word of two characters yields no
        // third piece and a text without such a word yields none.
        if (characters.toNextBoundary() < 0)
            break;
        const QString piece = word.left(characters.position());
        // A word may begin with ASCII: for "T表" the first piece "T" is left out and "T表" is filed
        // under Piece2, so the form still tells the length.
        if (!Ascii(piece))
            files.append({ScriptForm(int(ScriptForm::Piece1) + n - 1), QStringLiteral("INSERT INTO T VALUES (%1);\n").arg(Quoted(piece))});
    }
    return files;
}

bool HasReaderE9f73b0()
{
#ifdef ZQ_READER_E9F73B0
    return true;
#else
    return false;
#endif
}

SniffMeasure MeasureScripts(const QList<LanguageTexts>& languages, int threads)
{
    SniffMeasure measure;
    measure.old = HasReaderE9f73b0();
    // Sized before the threads start: each language is written to its own slot, which needs no
    // lock and keeps the results in the order given.
    measure.languages.resize(languages.size());
    // The largest languages first, so that no thread is left with one at the end.
    QList<qsizetype> order(languages.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not the texts: languages of 10, 500 and 40 texts give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return languages[a].texts.size() > languages[b].texts.size(); });
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        // The atomic increment hands each position to one thread only; a thread ends when it draws
        // a number past the last.
        for (qsizetype i; (i = next++) < order.size();)
            measure.languages[order[i]] = MeasureLanguage(languages[order[i]], measure.old);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with threads at 1 or below it does
    // everything alone.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    return measure;
}

bool ChineseLanguage(const QString& language)
{
    return language.startsWith(u"zh");
}

// Gives fifteen fixed limits and, when the older reader was measured, 45 comparisons with it. The
// rates loosen as texts get shorter, from 1 in 10000 for whole texts to 1 in 20 for the single GBK
// character under UTF-8.
QList<SniffLimit> ScriptLimits(const SniffMeasure& measure)
{
    QList<SniffLimit> limits;
    const auto chinese = [](const QString& l) { return ChineseLanguage(l); };
    const auto every = [](const QString&) { return true; };
    // Chinese in GBK and in UTF-8, under either option.
    for (int bytes : {GbkFile, Utf8File})
        for (int option : {AnsiOption, Utf8Option}) {
            const QString cell = QString::fromLatin1(kCellNames[bytes][option]);
            limits.append(Rate(QStringLiteral("Chinese literals, comments, texts alone, %1").arg(cell),
                               Sum(measure, chinese, kTexts, bytes, option), 10000));
            limits.append(Rate(QStringLiteral("Chinese pieces of 2 and 3 characters, %1").arg(cell),
                               Sum(measure, chinese, kShortPieces, bytes, option), 1000));
        }
    // For single Chinese characters three of the four cells have a fixed rate; UTF-8 under ANSI is
    // held only to the comparison below.
    limits.append(Rate(QStringLiteral("Chinese 1 character, GBK under ANSI"),
                       Sum(measure, chinese, {ScriptForm::Piece1}, GbkFile, AnsiOption), 200));
    limits.append(Rate(QStringLiteral("Chinese 1 character, UTF-8 under UTF-8"),
                       Sum(measure, chinese, {ScriptForm::Piece1}, Utf8File, Utf8Option), 200));
    limits.append(Rate(QStringLiteral("Chinese 1 character, GBK under UTF-8"),
                       Sum(measure, chinese, {ScriptForm::Piece1}, GbkFile, Utf8Option), 20));
    // UTF-8 of every language.
    limits.append(Rate(QStringLiteral("every language: literals, comments, texts alone, UTF-8 under UTF-8"),
                       Sum(measure, every, kTexts, Utf8File, Utf8Option), 10000));
    limits.append(RateEach(QStringLiteral("each language: literals, comments, texts alone, UTF-8 under UTF-8"), measure,
                           kTexts, Utf8File, Utf8Option, 1000));
    limits.append(RateEach(QStringLiteral("each language: pieces of 2 and 3 characters, UTF-8 under UTF-8"), measure,
                           kShortPieces, Utf8File, Utf8Option, 100));
    limits.append(Rate(QStringLiteral("every language: literals, comments, texts alone, UTF-8 under ANSI"),
                       Sum(measure, every, kTexts, Utf8File, AnsiOption), 1000));
    if (!measure.old)
        return limits;
    // No form, encoding and option more often wrong than the reader at e9f73b0; of one-character
    // pieces, Chinese, and UTF-8 under UTF-8 of every language.
    for (int f = 0; f < kScriptForms; ++f)
        for (int bytes : {GbkFile, Utf8File})
            for (int option : {AnsiOption, Utf8Option}) {
                const auto form = ScriptForm(f);
                const QString cell = QStringLiteral("%1, %2").arg(FormName(form), QString::fromLatin1(kCellNames[bytes][option]));
                if (form != ScriptForm::Piece1 || (bytes == Utf8File && option == Utf8Option))
                    limits.append(NoWorse(QStringLiteral("every language: ") + cell, Sum(measure, every, {form}, bytes, option)));
                limits.append(NoWorse(QStringLiteral("Chinese: ") + cell, Sum(measure, chinese, {form}, bytes, option)));
            }
    return limits;
}

} // namespace zqtest
