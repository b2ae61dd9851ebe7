/*
 * Gathers sample texts from fixed phrases, installed dictionaries, gettext catalogs and fortunes,
 * and counts how often the program or a charset detector misreads them. Dictionary words pass
 * through a hash split and are then combined at random into texts, while catalog and fortune lines
 * are cleaned, deduplicated and put in hash order. TallySniffing encodes such texts, decodes them
 * again and counts each result that differs from the original. Sources that are not installed add
 * nothing, so the lists can be shorter than asked for or lack languages.
 */
#include "realtexts.h"

#include "catalog.h"

#include "platform/textcodec.h"
#include "platform/textencoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <random>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <uchardet/uchardet.h>

namespace zqtest {

namespace {

// RealTexts hands these out whole, without the filters that dictionary texts go through, so a
// plain ASCII entry such as "Toshkent" stays in. The escapes under "Combining marks" keep a letter
// and its mark as separate characters; composing them would lose that case.
const QList<RealText> kPhrases = {
    {"Chinese", {"女", "目录", "小写", "谢谢", "每位", "末尾", "某某", "数据库连接失败", "表空间的使用率已经超过了百分之九十"}},
    {"Chinese (traditional)", {"資料庫連線", "臺灣省", "體育館"}},
    {"Vietnamese", {"('Trương', 'Hương')", "Nguyễn Văn Trường", "Tiếng Việt", "Hồ Chí Minh", "phở bò"}},
    {"Armenian", {"Բարև ձեզ", "Հայաստան", "Երևան", "շնորհակալություն"}},
    {"Hebrew", {"שלום עולם", "ירושלים", "תודה רבה"}},
    {"Yiddish", {"ייִדיש", "גוט מאָרגן", "אַ דאַנק"}},
    {"Mongolian", {"Хөдөлгөөн", "Монгол Улс", "Улаанбаатар", "Сайн байна уу"}},
    {"Kyrgyz", {"Кыргыз Республикасы", "Бишкек", "үй-бүлө", "жаңы"}},
    {"Tajik", {"Тоҷикистон", "Душанбе", "забони тоҷикӣ"}},
    {"Kazakh", {"Қазақстан", "Астана", "рақмет"}},
    {"Uzbek", {"Oʻzbekiston", "Toshkent", "gʻalaba"}},
    {"Persian", {"جمهوری اسلامی ایران", "فارسی", "سپاسگزارم"}},
    {"Pashto", {"پښتو", "افغانستان", "ډېره مننه"}},
    {"Arabic", {"مرحبا بالعالم", "العربية", "شكرا"}},
    {"Russian", {"Привет, мир", "Москва", "Добрый день"}},
    {"Ukrainian", {"Київ", "Україна", "дякую"}},
    {"Greek", {"Καλημέρα", "Ελλάδα", "Αθήνα"}},
    {"Japanese", {"こんにちは", "日本語", "カタカナ", "東京都"}},
    {"Korean", {"안녕하세요", "서울특별시", "감사합니다"}},
    {"Thai", {"สวัสดีครับ", "ประเทศไทย", "ขอบคุณ"}},
    {"Hindi", {"नमस्ते", "हिन्दी", "धन्यवाद"}},
    {"Bengali", {"বাংলা", "ঢাকা", "ধন্যবাদ"}},
    {"Tamil", {"தமிழ்", "சென்னை", "நன்றி"}},
    {"Georgian", {"საქართველო", "თბილისი", "მადლობა"}},
    {"Amharic", {"አማርኛ", "አዲስ አበባ"}},
    {"Tibetan", {"བོད་སྐད", "ལྷ་ས"}},
    {"Khmer", {"ភាសាខ្មែរ", "ភ្នំពេញ"}},
    {"Lao", {"ພາສາລາວ", "ວຽງຈັນ"}},
    {"Burmese", {"မြန်မာ", "ရန်ကုန်"}},
    {"Sinhala", {"සිංහල", "කොළඹ"}},
    {"Turkish", {"İstanbul", "Türkçe", "teşekkürler"}},
    {"Polish", {"Łódź", "Zażółć gęślą jaźń"}},
    {"German", {"Straße", "Grüße aus Zürich"}},
    {"French", {"Français", "Œuvre", "naïve"}},
    {"Icelandic", {"Þórshöfn", "Reykjavík"}},
    {"Combining marks", {"Az̧", "Cafe\u0301", "n\u0303o", "a\u0308\u0301"}},
    {"Emoji and beyond the BMP", {"😀", "👍🏽", "🇨🇳", "👨‍👩‍👧", "𠀀", "𝄞"}},
    {"Signs", {"5 €", "25 °C", "±0.5", "™", "（全角）ＡＢＣ１２３"}},
};

const char kHunspell[] = "/usr/share/hunspell";
const char kWordList[] = "/usr/share/dict/american-english";
const char kChinesePhrases[] = "/usr/share/rime-data/pinyin_simp.dict.yaml";

// The held-out sources (see realtexts.h): the gettext catalogs of these domains under each locale's
// folder, and the Chinese fortunes.
const char kLocales[] = "/usr/share/locale";
// Names of .mo files without the suffix. A domain that a locale does not have is skipped when
// ScriptTexts opens it.
const char* const kCatalogDomains[] = {
    // iso-codes: names of countries, their parts, languages, currencies and scripts
    "iso_3166-1", "iso_3166-2", "iso_3166-3", "iso_639-2", "iso_639-3", "iso_639-5", "iso_4217", "iso_15924",
    // messages of the command-line tools and the libraries below the desktop
    "coreutils", "grep", "sed", "findutils", "bash", "dpkg", "apt", "libapt-pkg6.0", "gettext-runtime", "wget",
    "shadow", "Linux-PAM", "glib20", "gtk20", "gtk20-properties", "gdk-pixbuf", "at-spi2-core", "shared-mime-info",
    "xkeyboard-config", "gsettings-desktop-schemas", "gstreamer-1.0", "xdg-user-dirs",
};
const char kFortunes[] = "/usr/share/games/fortunes";

// The split of the table generator: a word whose FNV-1a hash is a multiple of 5 is held out.
quint32 Fnv1a(QByteArrayView bytes)
{
    // The standard 32-bit offset basis and prime of FNV-1a; the unsigned product wraps modulo
    // 2^32. The cast to uchar matters: where char is signed, a byte from 0x80 up would be
    // sign-extended and change the high bits, and with them the split and every order or seed
    // based on this hash.
    quint32 h = 0x811C9DC5u;
    for (const char c : bytes)
        h = (h ^ uchar(c)) * 0x01000193u;
    return h;
}

// The words of the tables instead of the held-out ones.
bool tuningWords = false;

bool HeldOut(const QString& word)
{
    // The comparison with tuningWords flips the choice: normally the fifth of the words with
    // remainder 0 passes, in tuning mode the other four fifths do. The two sets never overlap.
    return (Fnv1a(word.toUtf8()) % 5 == 0) != tuningWords;
}

// Bytes in a charset ICU knows by name; a null string when it knows none such or they hold
// something it does not read.
QString DecodeAs(const char* charset, const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &status);
    if (U_FAILURE(status))
        return QString();
    // Room for two UTF-16 units per byte plus some slack. A longer result would make ICU report a
    // buffer overflow, which the check after the conversion turns into a null string.
    QString text(bytes.size() * 2 + 16, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return QString();
    text.truncate(length);
    return text;
}

// A dictionary's file as UTF-8: as it is, or from the encoding its affix file sets.
QByteArray ReadDictionary(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    // Valid UTF-8, which includes plain ASCII, is taken as it is without looking at the affix
    // file. The declared charset counts only for other bytes.
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    QByteArray charset = "ISO-8859-1";
    // Replaces the four characters of ".dic", so de_DE.dic leads to de_DE.aff in the same folder.
    // Without that file or a SET line in it, ISO-8859-1 stays in force.
    QFile aff(path.chopped(4) + ".aff");
    if (aff.open(QIODevice::ReadOnly))
        for (const QByteArray& line : aff.readAll().split('\n'))
            if (line.startsWith("SET ")) {
                charset = line.mid(4).trimmed();
                break;
            }
    return DecodeAs(charset.constData(), bytes).toUtf8();
}

// The held-out words of a dictionary (its first line is a count), without the flags after "/".
QStringList HeldOutDictionaryWords(const QByteArray& text)
{
    QStringList words;
    QSet<QString> seen;
    // Starts after the first newline. Text without a newline gives -1 + 1 = 0, and the loop does
    // not run, so an unreadable dictionary yields no words.
    qsizetype at = text.indexOf('\n') + 1;
    while (at > 0 && at < text.size()) {
        qsizetype next = text.indexOf('\n', at);
        if (next < 0)
            next = text.size();
        QByteArrayView line = QByteArrayView(text).sliced(at, next - at);
        at = next + 1;
        // Cuts at the slash first and then at a tab in what remains, so "Haus/S" and "Haus"
        // followed by a tab and notes both become "Haus". The order does not matter, since the
        // earlier of the two always ends the word.
        for (const char cut : {'/', '\t'})
            if (const qsizetype i = line.indexOf(cut); i >= 0)
                line = line.first(i);
        line = line.trimmed();
        // The same test as !HeldOut, but on the bytes as the file spells them, before composition.
        // Hashing the composed word instead would move decomposed words to the other side of the
        // split.
        if (line.isEmpty() || (Fnv1a(line) % 5 == 0) == tuningWords)
            continue;
        // Composed, as text is written: some dictionaries spell Hangul in its jamo.
        const QString word = QString::fromUtf8(line).normalized(QString::NormalizationForm_C);
        // Drops words with undecodable bytes or digits, and repeats. The check for repeats follows
        // composition, so two spellings that compose to the same word count once.
        if (word.contains(QChar(QChar::ReplacementCharacter))
            || std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); }) || seen.contains(word))
            continue;
        seen.insert(word);
        words.append(word);
    }
    return words;
}

QStringList HeldOutChineseWords()
{
    QFile file(QString::fromLatin1(kChinesePhrases));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    QSet<QString> seen;
    bool started = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The "..." line ends the YAML header; entries are read only after it, and a file without
        // it gives no words.
        if (line == "...") {
            started = true;
            continue;
        }
        if (!started || line.isEmpty() || line.startsWith('#'))
            continue;
        // The word is the first tab-separated column. One that stands on several lines is kept
        // once.
        const QString word = QString::fromUtf8(line.left(line.indexOf('\t')));
        if (HeldOut(word) && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

bool Ascii(const QString& text)
{
    // Also true for an empty text. Both halves of a surrogate pair are above 0x80, so characters
    // beyond the BMP count as not ASCII.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Words, phrases of two or three words and sentences of up to 40 characters, in turn.
QStringList Texts(const QString& language, const QStringList& words, int count)
{
    QStringList texts;
    if (words.isEmpty())
        return texts;
    // Chinese, Thai and Lao words are joined without blanks; the prefixes also match names with a
    // region, such as "th_TH".
    const bool joined = language == u"zh" || language.startsWith(u"th") || language.startsWith(u"lo");
    const QString blank = joined ? QString() : QStringLiteral(" ");
    // The seed comes from the language's name alone, so the same word list gives the same texts at
    // each run with the same standard library.
    std::mt19937 random(Fnv1a(language.toUtf8()));
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    // The limit on tries ends the loop for languages whose texts are nearly all ASCII and get
    // rejected below. With a count of 40 there are at most 160 tries, and fewer than 40 texts may
    // come back.
    for (int tries = 0; texts.size() < count && tries < count * 4; ++tries) {
        QString text = words[pick(random)];
        const int kind = tries % 3;
        if (kind == 1) {
            for (int n = 1 + int(random() % 2); n > 0; --n)
                text += blank + words[pick(random)];
        } else if (kind == 2) {
            // Draws a target of 1 to 40 characters and adds words until the next one would pass
            // it. With a target of 10, "Straße" (6) stays alone, since a blank and "über" would
            // make 11. The first word is not measured here and may exceed the target.
            const qsizetype length = 1 + qsizetype(random() % 40);
            for (int n = 0; n < 20; ++n) {
                const QString next = text + blank + words[pick(random)];
                if (next.toUcs4().size() > length)
                    break;
                text = next;
            }
        }
        // Counts code points, not UTF-16 units, so an emoji outside the BMP is one character and
        // not two. This is also where single words or phrases of more than 40 characters are
        // dropped.
        const qsizetype characters = text.toUcs4().size();
        if (characters >= 1 && characters <= 40 && !Ascii(text))
            texts.append(text);
    }
    return texts;
}

} // namespace

QList<LanguageTexts> HeldOutTexts(int perLanguage, bool tuning)
{
    // The word filters read this flag, so it must be set before any file is read. It goes back to
    // false before the return, and the shared flag means two calls must not run at the same time.
    tuningWords = tuning;
    QList<LanguageTexts> out;
    QSet<QString> dictionaries;
    const QFileInfoList files = QDir(QString::fromLatin1(kHunspell)).entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        // Several names can be links to one dictionary. Resolving them lets each real file count
        // once, under the name of its target; a broken link resolves to an empty path and is
        // skipped.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || dictionaries.contains(real))
            continue;
        dictionaries.insert(real);
        const QString language = QFileInfo(real).completeBaseName();
        out.append({language, Texts(language, HeldOutDictionaryWords(ReadDictionary(real)), perLanguage)});
    }
    QFile list(QString::fromLatin1(kWordList));
    if (list.open(QIODevice::ReadOnly)) {
        // The word list has no count line, and HeldOutDictionaryWords skips the first line. The
        // added newline gives it an empty one to skip, so the first word is not lost.
        const QByteArray words = "\n" + list.readAll();
        out.append({QStringLiteral("en_wordlist"), Texts(QStringLiteral("en_wordlist"), HeldOutDictionaryWords(words), perLanguage)});
    }
    out.append({QStringLiteral("zh"), Texts(QStringLiteral("zh"), HeldOutChineseWords(), perLanguage)});
    out.removeIf([](const LanguageTexts& l) { return l.texts.isEmpty(); });
    tuningWords = false;
    return out;
}

QString IcuDetected(const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector, &status);
    // ICU calls do nothing once the status holds a failure, so the earlier calls need no checks of
    // their own and one test here covers them.
    const char* name = match && U_SUCCESS(status) ? ucsdet_getName(match, &status) : nullptr;
    const QString text = name && U_SUCCESS(status) ? DecodeAs(name, bytes) : QString();
    // Closed only after decoding, because the match and its charset name belong to the detector.
    ucsdet_close(detector);
    return text;
}

QString UchardetDetected(const QByteArray& bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
    uchardet_data_end(detector);
    const char* name = uchardet_get_charset(detector);
    // uchardet gives an empty name when it finds no charset. Decoding comes before the delete
    // because the detector owns the name.
    const QString text = name && *name ? DecodeAs(name, bytes) : QString();
    uchardet_delete(detector);
    return text;
}

SniffTally TallySniffing(const LanguageTexts& texts, bool detectors)
{
    using zq::TextEncoding;
    SniffTally tally;
    tally.language = texts.language;
    const TextEncoding& ansi = TextEncoding::of(TextEncoding::Ansi);
    const TextEncoding& utf8 = TextEncoding::of(TextEncoding::Utf8);
    for (const QString& text : texts.texts) {
        const QByteArray utf8Bytes = text.toUtf8();
        ++tally.utf8Files;
        if (utf8.decodeFile(utf8Bytes) != text) {
            ++tally.utf8AsUtf8;
            // This list is shared with the GBK files read under the ANSI option below: five
            // examples in all, and a text misread in both cells can appear twice. otherExamples is
            // shared in the same way by the two mismatched cells, up to eight.
            if (tally.examples.size() < 5)
                tally.examples.append(text);
        }
        if (ansi.decodeFile(utf8Bytes) != text) {
            ++tally.utf8AsAnsi;
            if (tally.otherExamples.size() < 8)
                tally.otherExamples.append(text);
        }
        if (detectors) {
            // Adds 1 for a wrong reading. A detector that names no usable charset returns a null
            // string, which differs from any text that is not empty and so counts as wrong.
            tally.icuUtf8 += IcuDetected(utf8Bytes) != text;
            tally.uchardetUtf8 += UchardetDetected(utf8Bytes) != text;
        }
        // A text that has no exact ANSI encoding counts only in the UTF-8 cells, so gbkFiles can
        // be lower than utf8Files. Rates need each its own total.
        const std::optional<QByteArray> gbkBytes = zq::AnsiEncodeExact(text);
        if (!gbkBytes)
            continue;
        ++tally.gbkFiles;
        if (ansi.decodeFile(*gbkBytes) != text) {
            ++tally.gbkAsAnsi;
            if (tally.examples.size() < 5)
                tally.examples.append(text);
        }
        if (utf8.decodeFile(*gbkBytes) != text) {
            ++tally.gbkAsUtf8;
            if (tally.otherExamples.size() < 8)
                tally.otherExamples.append(text);
        }
        if (detectors) {
            tally.icuGbk += IcuDetected(*gbkBytes) != text;
            tally.uchardetGbk += UchardetDetected(*gbkBytes) != text;
        }
    }
    return tally;
}


QList<LanguageTexts> ScriptTexts(int perLanguage, int perChinese)
{
    // Built at the first call and kept whole for the rest of the program. The limits are therefore
    // not used in here; they only cut the copies made at the end, so later calls may ask for other
    // sizes.
    static QList<LanguageTexts> all = [] {
        QList<LanguageTexts> out;
        const auto add = [&](const QString& language, const QStringList& texts) {
            QStringList kept;
            QSet<QString> seen;
            for (const QString& text : texts)
                for (QString line : text.split(u'\n')) {
                    // A message of several lines becomes several texts. Trimming comes before the
                    // check for repeats, so lines that differ only in outer blanks count once.
                    line = line.trimmed();
                    if (!line.isEmpty() && !Ascii(line) && !seen.contains(line)) {
                        seen.insert(line);
                        kept.append(line);
                    }
                }
            // A sample that depends on the texts alone, not on the order they were read in.
            QList<std::pair<quint32, QString>> keyed;
            for (const QString& text : kept)
                keyed.append({Fnv1a(text.toUtf8()), text});
            // Sorts by hash and then by text, which settles equal hashes. Since a sample is the
            // front of this list, the first 10 texts are also among the first 40.
            std::sort(keyed.begin(), keyed.end());
            QStringList sample;
            for (const auto& [hash, text] : keyed)
                sample.append(text);
            if (!sample.isEmpty())
                out.append({language, sample});
        };
        const QStringList locales = QDir(QString::fromLatin1(kLocales)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& locale : locales) {
            QStringList texts;
            for (const char* domain : kCatalogDomains) {
                QFile file(QStringLiteral("%1/%2/LC_MESSAGES/%3.mo").arg(QLatin1String(kLocales), locale, QLatin1String(domain)));
                if (file.open(QIODevice::ReadOnly))
                    texts += CatalogTranslations(file.readAll());
            }
            add(locale, texts);
        }
        // The fortunes' lines, without the terminal's colour sequences.
        QStringList fortunes;
        // Matches an escape character, "[", digits or semicolons and "m", so a colour code such as
        // ESC[1;32m vanishes and the text around it closes up. A line holding just "%" separates
        // fortunes and is left out.
        static const QRegularExpression colour(QStringLiteral("\x1B\\[[0-9;]*m"));
        for (const char* name : {"chinese", "tang300", "song100"}) {
            QFile file(QStringLiteral("%1/%2").arg(QLatin1String(kFortunes), QLatin1String(name)));
            if (file.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
                    if (line != u"%")
                        fortunes.append(QString(line).remove(colour));
        }
        add(QStringLiteral("zh_fortunes"), fortunes);
        return out;
    }();
    QList<LanguageTexts> out;
    // The limit is clamped to the list's size because first() must not be asked for more than
    // there is. The "zh" prefix gives perChinese to zh_CN and zh_fortunes alike.
    for (const LanguageTexts& language : all)
        out.append({language.language, language.texts.first(std::min<qsizetype>(
                                           language.texts.size(), language.language.startsWith(u"zh") ? perChinese : perLanguage))});
    return out;
}

QList<RealText> RealTexts(int perLanguage)
{
    // A copy, so the texts appended below do not reach the shared phrases. perLanguage limits only
    // the dictionary texts.
    QList<RealText> texts = kPhrases;
    for (const LanguageTexts& language : HeldOutTexts(perLanguage))
        if (!language.texts.isEmpty())
            texts.append({language.language, language.texts, true});
    return texts;
}

} // namespace zqtest
