// Files without a byte-order mark read as written, judged on real text that the sniffer's tables
// never saw, as it stands in scripts (support/sniffmeasure.h); and the measure's own parts: the
// gettext catalogs it reads and the script files it makes of a text.

#include "platform/textencoding.h"
#include "support/catalog.h"
#include "support/realtexts.h"
#include "support/sniffmeasure.h"

#include <QtEndian>

#include <cstdio>
#include <map>
#include <gtest/gtest.h>

namespace {

using zq::TextEncoding;
using zqtest::ScriptForm;

// A gettext catalog of (original, translation) pairs in either byte order.
QByteArray Catalog(const QList<std::pair<QByteArray, QByteArray>>& entries, bool little)
{
    const auto number = [little](quint32 n) {
        QByteArray bytes(4, '\0');
        if (little)
            qToLittleEndian(n, bytes.data());
        else
            qToBigEndian(n, bytes.data());
        return bytes;
    };
    const quint32 count = quint32(entries.size());
    const quint32 originals = 28, translations = originals + 8 * count;
    QByteArray tables, strings;
    quint32 at = translations + 8 * count;
    for (int table = 0; table < 2; ++table)
        for (const auto& entry : entries) {
            const QByteArray& s = table == 0 ? entry.first : entry.second;
            tables += number(quint32(s.size())) + number(at);
            strings += s + '\0';
            at += quint32(s.size()) + 1;
        }
    return number(0x950412DEu) + number(0) + number(count) + number(originals) + number(translations) + number(0)
           + number(0) + tables + strings;
}

TEST(ScriptTexts, CatalogsGiveTheirTranslations)
{
    const QByteArray header = "Content-Type: text/plain; charset=UTF-8\n";
    const QList<std::pair<QByteArray, QByteArray>> entries = {
        {"", header},
        {"File", "Fichier « %s »"},
        {"%d file\0%d files", QByteArray("%d fichier\0%d fichiers", 22)},
    };
    const QStringList expected = {QStringLiteral("Fichier « %s »"), QStringLiteral("%d fichier"), QStringLiteral("%d fichiers")};
    for (bool little : {true, false})
        EXPECT_EQ(zqtest::CatalogTranslations(Catalog(entries, little)), expected) << "little-endian " << little;

    // A catalog in a legacy charset, decoded from it.
    const QByteArray gbk = zqtest::CatalogTranslations(
        Catalog({{"", "Content-Type: text/plain; charset=GBK\n"}, {"Table", "\xB1\xED"}}, true)).join(u'|').toUtf8();
    EXPECT_EQ(QString::fromUtf8(gbk), QStringLiteral("表"));

    // Not a catalog, or one cut short: nothing, or what comes before the cut.
    const QByteArray whole = Catalog(entries, true);
    EXPECT_TRUE(zqtest::CatalogTranslations("not a catalog at all").isEmpty());
    EXPECT_TRUE(zqtest::CatalogTranslations(whole.left(30)).isEmpty());
    EXPECT_EQ(zqtest::CatalogTranslations(whole.chopped(3)), QStringList{QStringLiteral("Fichier « %s »")});
}

TEST(ScriptTexts, ATextStandsInScriptsAsUsersWriteIt)
{
    // The pieces come from the first word that holds more than ASCII, cut between characters as
    // they are read (a letter with its marks is one), and none is pure ASCII.
    const struct {
        QString text;
        QStringList pieces;
    } cases[] = {
        {QStringLiteral("无法打开文件“%s”"), {"'无'", "'无法'", "'无法打'"}},
        {QStringLiteral("“%s”不是目录"), {"'不'", "'不是'", "'不是目'"}},
        {QStringLiteral("Le fichier « %s » n'a pas été créé"), {"'é'", "'ét'", "'été'"}},
        {QStringLiteral("Öffnen"), {"'Ö'", "'Öf'", "'Öff'"}},
        {QStringLiteral("Québec"), {"'Qué'"}},
        {QStringLiteral("नमस्ते"), {"'न'", "'नम'", "'नमस्ते'"}},
        {QStringLiteral("l'été d'Œ"), {"'é'", "'ét'", "'été'"}},
        {QStringLiteral("« %s »"), {}},
    };
    for (const auto& c : cases) {
        const QList<std::pair<ScriptForm, QString>> files = zqtest::ScriptFiles(c.text);
        ASSERT_GE(files.size(), 3) << qPrintable(c.text);
        EXPECT_TRUE(files[0].second.contains(u'\'' + QString(c.text).replace(u'\'', QStringLiteral("''")) + u'\''))
            << qPrintable(files[0].second);
        EXPECT_TRUE(files[1].second.contains(QStringLiteral("\n-- ") + c.text + u'\n')) << qPrintable(files[1].second);
        EXPECT_EQ(files[2].second, c.text);
        QStringList pieces;
        for (qsizetype i = 3; i < files.size(); ++i)
            pieces.append(files[i].second.section(u'(', 1).section(u')', 0, 0));
        EXPECT_EQ(pieces, c.pieces) << qPrintable(c.text);
    }
}

TEST(ScriptTexts, HeldOutTextsReadAsWrittenInScripts)
{
    // Every language's catalogs, a sample of each, and as much Chinese as one in ten thousand
    // needs: literals, comments, texts alone and pieces, in UTF-8 and GBK, under both options.
    const QList<zqtest::LanguageTexts> languages = zqtest::ScriptTexts(200, 10000);
    ASSERT_GE(languages.size(), 100) << "the catalogs scripts/setup installs";
    const zqtest::SniffMeasure measure = zqtest::MeasureScripts(languages, 2);
    // Where the reader still falls short of a limit, the files it reads wrong there today, each
    // named: the cell may hold no more of them. A lone Kurdish "û" (three forms) under UTF-8
    // reads as GBK's 没.
    const std::map<QString, qint64> shortOf = {
        {QStringLiteral("each language: literals, comments, texts alone, UTF-8 under UTF-8"), 3},
    };
    for (const zqtest::SniffLimit& limit : zqtest::ScriptLimits(measure)) {
        EXPECT_GE(limit.files, 100) << qPrintable(limit.what) << ": too few files to judge";
        const auto known = shortOf.find(limit.what);
        if (known != shortOf.end() && !limit.pass) {
            std::printf("short of its limit: %s: %lld of %lld wrong, limit %s\n  %s\n", qPrintable(limit.what),
                        limit.wrong, limit.files, qPrintable(limit.limit), qPrintable(limit.detail));
            EXPECT_LE(limit.wrong, known->second) << qPrintable(limit.what) << "\n  " << qPrintable(limit.detail);
            continue;
        }
        EXPECT_TRUE(limit.pass) << qPrintable(limit.what) << ": " << limit.wrong << " of " << limit.files
                                << " wrong, limit " << qPrintable(limit.limit) << "\n  " << qPrintable(limit.detail);
    }
    if (!measure.old)
        std::printf("the reader at e9f73b0 is not in this build: not compared with it\n");
}

TEST(ScriptTexts, Utf16WithoutAMarkReadsUnderItsOwnOption)
{
    // Chinese alone, which holds no NUL byte and may hold bytes of ASCII or of GBK, and Chinese
    // among SQL's ASCII: clean UTF-16 in the byte order asked for.
    const QString texts[] = {
        QStringLiteral("中文"),
        QStringLiteral("客户名称"),
        QStringLiteral("表空间的使用率已经超过了百分之九十"),
        QStringLiteral("张三，李四。\r\n王五\r\n"),
        QStringLiteral("中文表名\n"),
        QStringLiteral("INSERT INTO 客户 VALUES ('张三，李四。表空间的使用率已经超过了百分之九十')\n"),
        QStringLiteral("SELECT '客户名称' FROM DUAL; -- 注释\n"),
    };
    for (const QString& text : texts)
        for (TextEncoding::Kind kind : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
            bool clean = false;
            TextEncoding::Kind used = TextEncoding::Ansi;
            EXPECT_EQ(TextEncoding::of(kind).decodeFile(TextEncoding::of(kind).encode(text), &clean, &used), text)
                << TextEncoding::of(kind).name().toStdString();
            EXPECT_TRUE(clean) << qPrintable(text) << " in " << qPrintable(TextEncoding::of(kind).name());
            EXPECT_EQ(used, kind) << qPrintable(text);
        }
}

} // namespace
