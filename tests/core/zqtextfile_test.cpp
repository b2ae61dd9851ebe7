// The one reader of the user's text files and its writer: every kind of file, asked for in every
// encoding, shows its text and, saved unchanged, gives back its bytes.

#include "core/zqtextfile.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using zq::TextEncoding;

// The encodings a user may ask for. The tests loop over them because the option should decide only
// where the bytes themselves do not.
const TextEncoding::Kind kOptions[] = {TextEncoding::Ansi, TextEncoding::Utf7, TextEncoding::Utf8, TextEncoding::Utf16LE,
                                       TextEncoding::Utf16BE};

QByteArray Gbk(const QString& text)
{
    return zq::AnsiEncode(text);
}

// The encoder adds no mark of its own, so the preamble is put in front here; the unmarked UTF-16
// cases call encode directly.
QByteArray Marked(TextEncoding::Kind kind, const QString& text)
{
    return TextEncoding::of(kind).preamble() + TextEncoding::of(kind).encode(text);
}

TEST(TextFile, EveryKindOfFileShowsItsTextAndSavesBackItsBytesUnderEveryOption)
{
    const QString script = QStringLiteral("-- 中文注释\r\nSELECT '药品' FROM DUAL;\r\n");
    // The shown text uses bare line feeds and drops the last line break. Both facts have to travel
    // in the read's Format, or saving could not restore the CR LF pairs and the ending.
    const QString shown = QStringLiteral("-- 中文注释\nSELECT '药品' FROM DUAL;");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;            // what shows, under every option
        TextEncoding::Kind kind; // what reads it; Ansi for ASCII means the option's 8-bit encoding
    };
    const Case cases[] = {
        {"GBK", Gbk(script), shown, TextEncoding::Ansi},
        // Short GBK whose bytes are also UTF-8 (ϵͳ״̬ and the like).
        {"GBK valid as UTF-8", Gbk(QStringLiteral("-- 系统状态\r\n-- 医院 凭证 药品\r\n")),
         QStringLiteral("-- 系统状态\n-- 医院 凭证 药品"), TextEncoding::Ansi},
        {"GBK valid as UTF-8, no line break", Gbk(QStringLiteral("系统状态")), QStringLiteral("系统状态"),
         TextEncoding::Ansi},
        // UTF-8 Chinese whose bytes are also GBK pairs.
        {"UTF-8 valid as GBK", QStringLiteral("-- 经理\nSELECT 1 FROM DUAL;\n").toUtf8(),
         QStringLiteral("-- 经理\nSELECT 1 FROM DUAL;"), TextEncoding::Utf8},
        {"UTF-8", script.toUtf8(), shown, TextEncoding::Utf8},
        {"UTF-8 with a mark", Marked(TextEncoding::Utf8, script), shown, TextEncoding::Utf8},
        {"UTF-16LE", TextEncoding::of(TextEncoding::Utf16LE).encode(script), shown, TextEncoding::Utf16LE},
        {"UTF-16LE with a mark", Marked(TextEncoding::Utf16LE, script), shown, TextEncoding::Utf16LE},
        {"UTF-16BE", TextEncoding::of(TextEncoding::Utf16BE).encode(script), shown, TextEncoding::Utf16BE},
        {"UTF-16BE with a mark", Marked(TextEncoding::Utf16BE, script), shown, TextEncoding::Utf16BE},
        {"ASCII", "SELECT 1 FROM DUAL;\r\n/\r\n", "SELECT 1 FROM DUAL;\n/", TextEncoding::Ansi},
        {"ASCII with a plus", "SELECT 1+1 FROM DUAL;\n", "SELECT 1+1 FROM DUAL;", TextEncoding::Ansi},
        {"no last line break", QStringLiteral("-- 中文\r\nSELECT 1 FROM DUAL;").toUtf8(),
         QStringLiteral("-- 中文\nSELECT 1 FROM DUAL;"), TextEncoding::Utf8},
        {"mixed line breaks", Gbk(QStringLiteral("-- 中文\r\nA\nB\rC\r\n")), QStringLiteral("-- 中文\nA\nB\nC"),
         TextEncoding::Ansi},
        {"empty", QByteArray(), QString(), TextEncoding::Ansi},
    };
    for (const TextEncoding::Kind option : kOptions) {
        for (const Case& c : cases) {
            const std::string at = std::string(c.name) + " asked for " + TextEncoding::of(option).name().toStdString();
            const TzqTextRead read = DecodeTextFile(c.bytes, TextEncoding::of(option));
            EXPECT_EQ(read.Text, c.text) << at;
            EXPECT_TRUE(read.Format.Clean) << at;
            // Pure ASCII bytes are the same in GBK and UTF-8, so the bytes cannot settle the kind
            // and the option has to. The Ansi option gives Ansi; the others, UTF-16 included, give
            // UTF-8, since the file has one byte per character.
            const bool ascii = c.kind == TextEncoding::Ansi && QtPrivate::isAscii(QLatin1StringView(c.bytes));
            // An empty file is a new one, in the option's encoding; ASCII keeps to 8 bits.
            const TextEncoding::Kind kind = c.bytes.isEmpty() ? option
                : ascii ? (option == TextEncoding::Ansi ? TextEncoding::Ansi : TextEncoding::Utf8)
                        : c.kind;
            EXPECT_EQ(read.Format.Kind, kind) << at;
            EXPECT_EQ(EncodeTextFile(read.Text, read.Format), c.bytes) << at;
            // The bytes come back from the text itself, not from a copy kept of them.
            EXPECT_EQ(read.Format.Original.has_value(), QByteArray(c.name) == "mixed line breaks") << at;
        }
    }
}

TEST(TextFile, BytesNoEncodingReadsAreReadInTheOptionsEncodingAndKept)
{
    // The byte FF occurs in no UTF-8 text, and the odd length of 27 rules out whole UTF-16 units.
    const QByteArray bytes("SELECT 1 FROM DUAL; -- \x80\xFF\r\n", 27);
    for (const TextEncoding::Kind option : kOptions) {
        const TzqTextRead read = DecodeTextFile(bytes, TextEncoding::of(option));
        EXPECT_FALSE(read.Format.Clean) << option;
        EXPECT_EQ(read.Format.Kind, option);
        // Under the UTF-16 options two bytes join into one character, so the ASCII beginning is
        // not recognizable in the text.
        if (option != TextEncoding::Utf16LE && option != TextEncoding::Utf16BE) {
            EXPECT_TRUE(read.Text.startsWith("SELECT 1 FROM DUAL; -- ")) << option;
        }
        // Even badly read text must not damage the file: as long as the text is unchanged, the
        // format gives back the bytes it came from.
        EXPECT_EQ(EncodeTextFile(read.Text, read.Format), bytes) << option << ": saved unchanged";
    }
    // A NUL in text that is no UTF-16 reads nowhere cleanly either, also where its pairs would
    // make UTF-16 of the rest.
    for (const TextEncoding::Kind option : kOptions)
        for (const QByteArray& nul : {QByteArray("SELECT\0 1", 9), QByteArray("SELECT '\xC3\xA9' \0FROM DUAL;", 24)}) {
            // The lengths are passed explicitly because a byte array built from a plain literal
            // would end at the first NUL. The 24 also counts the literal's own closing NUL, which
            // makes the length even, as UTF-16 needs.
            const TzqTextRead read = DecodeTextFile(nul, TextEncoding::of(option));
            EXPECT_FALSE(read.Format.Clean) << nul.toHex().constData() << " asked for " << option;
            EXPECT_EQ(EncodeTextFile(read.Text, read.Format), nul);
        }
    EXPECT_EQ(TextFileWarning("/tmp/a.sql", TextEncoding::Utf8),
              "文件“/tmp/a.sql”不是可以识别的文本，已按 UTF-8 编码读取，部分字符可能显示不正确。");
}

TEST(TextFile, EditedTextKeepsTheFilesEncodingMarkAndLineBreaks)
{
    const TextEncoding& utf8 = TextEncoding::of(TextEncoding::Utf8);
    TzqTextRead read = DecodeTextFile(Gbk(QStringLiteral("-- 系统状态\r\n")), utf8);
    // The text was read without its last line break, so the added line follows a single line feed.
    // Saving turns that into CR LF and puts the final CR LF back after the new last line.
    EXPECT_EQ(EncodeTextFile(read.Text + QStringLiteral("\n-- 药品"), read.Format),
              Gbk(QStringLiteral("-- 系统状态\r\n-- 药品\r\n")));
    // A character GBK lacks: the whole text goes out in UTF-8 rather than lose it, and reads back;
    // the saver can tell beforehand.
    EXPECT_TRUE(TextFitsFormat(read.Text + QStringLiteral(" €"), read.Format));
    // The euro sign has a place in the code page and the check mark has none, so only the second
    // text forces the change to UTF-8. A caller can ask this before it saves.
    EXPECT_FALSE(TextFitsFormat(read.Text + QStringLiteral(" ✓"), read.Format));
    const QByteArray widened = EncodeTextFile(read.Text + QStringLiteral(" ✓"), read.Format);
    EXPECT_TRUE(widened.startsWith(utf8.preamble())) << "its mark tells the reader";
    // Reading with the Ansi option shows that the widened file is recognized by its own bytes,
    // whatever is asked for.
    EXPECT_EQ(DecodeTextFile(widened, TextEncoding::of(TextEncoding::Ansi)).Text, QStringLiteral("-- 系统状态 ✓"));

    // This file has LF breaks, a mark and no last line break. The edited text must come out with
    // all three unchanged, not with the CR LF of a new file.
    read = DecodeTextFile(Marked(TextEncoding::Utf16BE, "A\nB"), utf8);
    EXPECT_EQ(EncodeTextFile("A\nC", read.Format), Marked(TextEncoding::Utf16BE, "A\nC"));

    // A new file: the option's encoding, CR LF; UTF-16 with its mark, UTF-8 without.
    for (const TextEncoding::Kind kind : {TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        EXPECT_EQ(EncodeTextFile(QStringLiteral("中\n文"), NewTextFormat(TextEncoding::of(kind))),
                  Marked(kind, QStringLiteral("中\r\n文")));
    // A new file also gets no line break at its end: the text is written as it stands, apart from
    // its line feeds.
    EXPECT_EQ(EncodeTextFile(QStringLiteral("中\n文"), NewTextFormat(utf8)), QStringLiteral("中\r\n文").toUtf8());
}

TEST(TextFile, TextOfEveryScriptReadsAsWrittenInUtf8AndInGbkUnderEveryOption)
{
    // Words of two to twenty characters, each script alone and mixed with the others.
    const QStringList words = {
        "José", "São Paulo", "Zürich", "café", "naïve", "Straße", "Łódź", "Ærøskøbing", "°C", "5 €", "a·b",
        "да", "мир", "Привет", "Москва", "Добрый день", "щи", "Ελλάδα", "και", "Αθήνα", "γεια σου",
        "こんにちは", "日本語", "カタカナ", "東京都", "ですか", "안녕하세요", "한국", "서울시", "감사합니다",
        "主页", "对象", "设置", "客户", "中文", "系统状态", "状态", "全选", "数据库连接失败",
        "表空间的使用率已经超过了百分之九十，请尽快处理", "ＡＢＣ１２３", "（全角）", "Jos\u00E9 客户",
    };
    // Short mixed texts are the hard case, as few bytes leave little evidence of the encoding. The
    // 43 words, each joined to six others with and without a space, make 43 + 43 * 12 = 559 texts.
    QStringList texts = words;
    for (const QString& a : words)
        for (const QString& b : {QStringLiteral("客户"), QStringLiteral("Привет"), QStringLiteral("São"),
                                 QStringLiteral("Ελλάδα"), QStringLiteral("日本語"), QStringLiteral("서울")})
            texts << a + b << a + " " + b;
    const TextEncoding& utf8 = TextEncoding::of(TextEncoding::Utf8);
    int cases = 0;
    QStringList wrong;
    for (const QString& text : std::as_const(texts)) {
        for (const QString& line : {text, "INSERT INTO CUSTOMER VALUES ('" + text + "', 1);", "-- " + text + "\r\n"}) {
            QList<std::pair<QByteArray, TextEncoding::Kind>> files = {{utf8.encode(line), TextEncoding::Utf8}};
            // The exact encoder returns nothing if a character has no place in the code page.
            // Korean lines, for example, are therefore tried as UTF-8 alone, since a lossy GBK
            // file could not read back equal.
            if (const auto gbk = zq::AnsiEncodeExact(line))
                files.append({*gbk, TextEncoding::Ansi});
            for (const auto& [bytes, kind] : files)
                for (const TextEncoding::Kind option : kOptions) {
                    ++cases;
                    // Of the three line forms only the comment ends in CR LF, and reading drops a
                    // last line break, so removing the pair gives the shown text.
                    const QString expected = QString(line).remove("\r\n");
                    const TzqTextRead read = DecodeTextFile(bytes, TextEncoding::of(option));
                    // Failures are collected instead of asserted one by one, so that a single run
                    // lists each misread text with its encoding and option.
                    if (read.Text != expected || !read.Format.Clean || read.Format.Kind != kind)
                        wrong << TextEncoding::of(kind).name() + " " + line + " asked for "
                                     + TextEncoding::of(option).name() + ": " + read.Text;
                }
        }
    }
    // Guards against loops that quietly test too little. The UTF-8 files alone give 559 texts * 3
    // forms * 5 options = 8385 cases.
    EXPECT_GT(cases, 5000);
    std::cout << wrong.size() << " of " << cases << " files read wrong\n";
    EXPECT_EQ(wrong.size(), 0) << "read wrong:\n" << wrong.join(u'\n').toStdString();
}

TEST(TextFile, EveryCharacterTheAnsiWriterWritesReadsBackCleanAndEqual)
{
    // The whole code page, a row of its second bytes to a file (the printable one-byte characters,
    // the euro sign among them, in a file of their own), read back under every option.
    QMap<int, QString> rows;
    int written = 0;
    for (uint c = 0x20; c <= 0xFFFF; ++c) {
        // Surrogates are halves of a pair and no characters by themselves.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QChar(char16_t(c));
        const TzqTextFormat ansi = NewTextFormat(TextEncoding::of(TextEncoding::Ansi));
        // Asking first matters, because a character that does not fit would be written as UTF-8
        // with a mark and spoil the size check below.
        if (!TextFitsFormat(text, ansi))
            continue;
        const QByteArray bytes = EncodeTextFile(text, ansi);
        ASSERT_TRUE(bytes.size() == 1 || bytes.size() == 2) << uint(c);
        // The cast keeps the key positive where char is signed: a lead byte of 0x81 would
        // otherwise be filed under -127. Key 0 is free for the one-byte characters, since a lead
        // byte is not zero.
        rows[bytes.size() == 1 ? 0 : uchar(bytes[0])] += text;
        ++written;
    }
    EXPECT_GT(written, 21800) << "GBK holds more than 21800 characters";
    // Characters are added in code point order, so 7F, the last of the ASCII range, must be
    // followed directly by the euro sign, U+20AC. Anything between them would be another one-byte
    // character.
    EXPECT_EQ(rows.value(0).right(2), QStringLiteral("\x7F€"));
    for (const auto& [lead, text] : rows.asKeyValueRange()) {
        // A row is encoded again as one file, so the reader must recognize a run of unusual
        // characters that share a lead byte, without the help of ordinary words or line breaks.
        const QByteArray bytes = EncodeTextFile(text, NewTextFormat(TextEncoding::of(TextEncoding::Ansi)));
        for (const TextEncoding::Kind option : kOptions) {
            const TzqTextRead read = DecodeTextFile(bytes, TextEncoding::of(option));
            EXPECT_EQ(read.Text, text) << "row " << lead << " asked for " << option;
            EXPECT_TRUE(read.Format.Clean) << "row " << lead << " asked for " << option;
            EXPECT_EQ(read.Format.Kind, TextEncoding::Ansi) << "row " << lead << " asked for " << option;
        }
    }
}

TEST(TextFile, AFileReadAndWrittenBackKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("old.sql");
    // The file is GBK, has no last line break and is read with UTF-8 asked for. Saving in the
    // option's encoding or adding a final break would change the bytes.
    const QByteArray bytes = Gbk(QStringLiteral("-- 凭证\r\nSELECT 1 FROM DUAL;"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the reader opens the file by name; the same object
    // is opened again below to look at the result.
    file.close();
    const TzqTextRead read = ReadTextFile(name, TextEncoding::of(TextEncoding::Utf8));
    EXPECT_EQ(read.Lines(), QStringList({QStringLiteral("-- 凭证"), "SELECT 1 FROM DUAL;"}));
    WriteTextFile(name, read.Text, read.Format);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // A missing file raises an error instead of reading as empty, so a caller cannot take it for a
    // new file.
    EXPECT_THROW(ReadTextFile(dir.filePath("missing.sql"), TextEncoding::of(TextEncoding::Utf8)), EzqError);
}

} // namespace
