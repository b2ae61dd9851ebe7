#include "support/realtexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace zqtest {

namespace {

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

// The encoding a dictionary's affix file names; empty when it names none.
QString DictionaryEncoding(const QString& affixFile)
{
    QFile file(affixFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression set(QStringLiteral("^SET\\s+(\\S+)"));
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = set.match(QString::fromLatin1(file.readLine()));
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

QStringList DictionaryWords(const QString& file, int count)
{
    QFile dic(file);
    if (!dic.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = dic.readAll().split('\n');
    if (!lines.isEmpty())
        lines.removeFirst(); // the count
    // A word ends at its affix flags or its morphological fields.
    const auto word = [](const QByteArray& line) {
        qsizetype end = 0;
        while (end < line.size() && line[end] != '/' && line[end] != '\t' && line[end] != ' ' && line[end] != '\r')
            ++end;
        return QString::fromUtf8(line.first(end));
    };
    QStringList picked;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n && picked.size() < count; i += std::max<qsizetype>(1, n / count)) {
        const QString w = word(lines[i]);
        if (!w.isEmpty() && !w.startsWith(u'#'))
            picked << w;
    }
    return picked;
}

} // namespace

QList<RealText> RealTexts(int wordsPerDictionary)
{
    QList<RealText> texts = kPhrases;
    const QDir folder(QStringLiteral("/usr/share/hunspell"));
    QSet<QString> languages;
    for (const QFileInfo& dic : folder.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name)) {
        const QString name = dic.completeBaseName();
        const QString language = name.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
        if (languages.contains(language))
            continue;
        if (DictionaryEncoding(folder.filePath(name + QStringLiteral(".aff"))).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0)
            continue;
        const QStringList words = DictionaryWords(dic.filePath(), wordsPerDictionary);
        if (words.isEmpty())
            continue;
        languages.insert(language);
        texts.append({name, words, true});
    }
    return texts;
}

} // namespace zqtest
