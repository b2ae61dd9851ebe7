// The text encodings of the user's files: UTF-7 against RFC 2152's examples, every encoding
// round-tripping mixed text, byte-order marks deciding how a file reads, and a file without one
// read as what its bytes are.

#include "platform/textcodec.h"
#include "platform/textencoding.h"
#include "platform/textsniff.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using zq::TextEncoding;

TEST(Utf7, EncodesAndDecodesTheRfcExamples)
{
    EXPECT_EQ(zq::Utf7Encode(QStringLiteral("Hi Mom -\u263A-!")), "Hi Mom -+Jjo--+ACE-");
    EXPECT_EQ(zq::Utf7Decode("Hi Mom -+Jjo--!"), QStringLiteral("Hi Mom -\u263A-!"));
    EXPECT_EQ(zq::Utf7Decode("A+ImIDkQ."), QStringLiteral("A\u2262\u0391."));
    EXPECT_EQ(zq::Utf7Decode("+ZeVnLIqe-"), QStringLiteral("\u65E5\u672C\u8A9E"));
    EXPECT_EQ(zq::Utf7Encode("1+1"), "1+-1");
    EXPECT_EQ(zq::Utf7Decode("1+-1"), "1+1");
}

TEST(Utf7, MalformedInputDecodesWithoutFailing)
{
    EXPECT_EQ(zq::Utf7Decode("+"), "");
    EXPECT_EQ(zq::Utf7Decode("a+Z"), "a") << "leftover bits are padding";
    EXPECT_EQ(zq::Utf7Decode("\xC3\xA9"), QStringLiteral("\uFFFD\uFFFD"));
}

TEST(TextEncoding, EveryEncodingRoundTrips)
{
    // A leading U+FEFF is text, not a byte-order mark: it stays (after the file's own mark).
    for (const QString& text : {QStringLiteral("SELECT '中文', \"+-\" FROM DUAL;\r\n-- ~!@#$%^&*\t\U0001F600"),
                                QStringLiteral("\uFEFFSELECT 1")}) {
        for (TextEncoding::Kind k : {TextEncoding::Utf7, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
            const TextEncoding& e = TextEncoding::of(k);
            EXPECT_EQ(e.decode(e.encode(text)), text) << k;
            EXPECT_EQ(e.decodeFile(e.preamble() + e.encode(text)), text) << k;
        }
    }
    const TextEncoding& ansi = TextEncoding::of(TextEncoding::Ansi);
    EXPECT_EQ(ansi.encode(QStringLiteral("中文")), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ansi.decode("\xD6\xD0\xCE\xC4"), QStringLiteral("中文"));
}

TEST(TextEncoding, ByteOrderMarks)
{
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf8).preamble(), "\xEF\xBB\xBF");
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf16LE).preamble(), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf16BE).preamble(), QByteArray("\xFE\xFF", 2));
    EXPECT_TRUE(TextEncoding::of(TextEncoding::Utf7).preamble().isEmpty());
    EXPECT_TRUE(TextEncoding::of(TextEncoding::Ansi).preamble().isEmpty());

    // A mark decides, whatever the encoding asked for.
    const QByteArray utf8File = QByteArray("\xEF\xBB\xBF") + QStringLiteral("中").toUtf8();
    EXPECT_EQ(TextEncoding::of(TextEncoding::Ansi).decodeFile(utf8File), QStringLiteral("中"));
    const QByteArray beFile("\xFE\xFF\x4E\x2D", 4);
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf8).decodeFile(beFile), QStringLiteral("中"));
}

TEST(TextEncoding, CleanDecodingOfFiles)
{
    // What each encoding reads, whether it read clean text and which encoding the file took.
    struct Case {
        TextEncoding::Kind asked;
        QByteArray bytes;
        bool clean;
        TextEncoding::Kind used;
    };
    const QByteArray elf("\x7F" "ELF\x02\x01\x01\x00\x00\x00\x00\x00", 12);
    const Case cases[] = {
        {TextEncoding::Utf8, QStringLiteral("中文 /").toUtf8(), true, TextEncoding::Utf8},
        {TextEncoding::Utf8, "SELECT \xC3(", false, TextEncoding::Utf8},
        {TextEncoding::Utf8, "SELECT \xE4\xB8\xFF", false, TextEncoding::Utf8},
        {TextEncoding::Utf8, elf, false, TextEncoding::Utf8},
        {TextEncoding::Utf16LE, elf, false, TextEncoding::Utf16LE},
        {TextEncoding::Utf16LE, QByteArray("S\0E\0L", 5), false, TextEncoding::Utf16LE},
        {TextEncoding::Utf16LE, QByteArray("\x3D\xD8\x20\x00", 4), false, TextEncoding::Utf16LE},
        {TextEncoding::Ansi, "\xD6\xD0\xCE\xC4", true, TextEncoding::Ansi},
        {TextEncoding::Ansi, "\xFF\xFF\xFF", false, TextEncoding::Ansi},
        {TextEncoding::Utf7, "A+ImIDkQ.", true, TextEncoding::Utf7},
        {TextEncoding::Utf7, "\xC3(", false, TextEncoding::Utf7},
        // Without a mark, what the bytes are, whatever was asked: UTF-8 text as UTF-8, GBK as GBK,
        // UTF-16 by its NUL bytes; overlong forms and encoded surrogates do not pass for UTF-8.
        {TextEncoding::Utf16LE, "SELECT 1 FROM DUAL", true, TextEncoding::Utf8},
        {TextEncoding::Utf16BE, "SELECT 1 FROM DUAL", true, TextEncoding::Utf8},
        {TextEncoding::Ansi, QStringLiteral("SELECT '中文' FROM DUAL").toUtf8(), true, TextEncoding::Utf8},
        {TextEncoding::Utf7, QStringLiteral("中文 /").toUtf8(), true, TextEncoding::Utf8},
        {TextEncoding::Utf8, "\xD6\xD0\xCE\xC4", true, TextEncoding::Ansi},
        {TextEncoding::Utf16BE, "\xD6\xD0\xCE\xC4", true, TextEncoding::Ansi},
        {TextEncoding::Utf16LE, QByteArray("S\0E\0L\0", 6), true, TextEncoding::Utf16LE},
        {TextEncoding::Utf8, QByteArray("S\0E\0L\0", 6), true, TextEncoding::Utf16LE},
        {TextEncoding::Ansi, QByteArray("\0S\0E\0L", 6), true, TextEncoding::Utf16BE},
        // Asked for UTF-16, its reading holds only where it is clearly likelier: not for a hanzi
        // against a Hangul syllable (蜡 or 꿀), nor for GBK's common hanzi (中文).
        {TextEncoding::Utf16LE, "\xC0\xAF", true, TextEncoding::Ansi},
        {TextEncoding::Utf16LE, "\xD6\xD0\xCE\xC4", true, TextEncoding::Ansi},
        {TextEncoding::Utf16LE, "\xED\xA0\x80\xC2", true, TextEncoding::Utf16LE},
        // A byte-order mark of another encoding decides.
        {TextEncoding::Utf16LE, QByteArray("\xEF\xBB\xBF") + QStringLiteral("中").toUtf8(), true, TextEncoding::Utf8},
        {TextEncoding::Ansi, QByteArray("\xFE\xFF\x4E\x2D", 4), true, TextEncoding::Utf16BE},
    };
    for (const Case& c : cases) {
        bool clean = !c.clean;
        TextEncoding::Kind used = TextEncoding::Ansi;
        const QString text = TextEncoding::of(c.asked).decodeFile(c.bytes, &clean, &used);
        EXPECT_EQ(clean, c.clean) << c.bytes.toHex().constData();
        EXPECT_EQ(used, c.used) << c.bytes.toHex().constData();
        if (c.clean) {
            EXPECT_EQ(text, TextEncoding::of(c.used).decodeFile(c.bytes));
        }
    }
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf16LE).name(), "UTF-16LE");
}

TEST(TextSniffer, WhatTheBytesHoldDecidesAndTheOptionWhatStaysClose)
{
    using Why = zq::TextSniffer::Why;
    struct Case {
        QByteArray bytes;
        TextEncoding::Kind asked, kind;
        Why why;
    };
    const QByteArray gbkAlsoUtf8("\xCF\xB5\xCD\xB3\xD7\xB4\xCC\xAC"); // 系统状态, or ϵͳ״̬ as UTF-8
    const QByteArray utf8AlsoGbk = QStringLiteral("经理").toUtf8();
    const Case cases[] = {
        {QByteArray(), TextEncoding::Utf16BE, TextEncoding::Utf16BE, Why::Empty},
        {"SELECT 1", TextEncoding::Ansi, TextEncoding::Ansi, Why::Ascii},
        {"SELECT 1", TextEncoding::Utf16LE, TextEncoding::Utf8, Why::Ascii},
        // 7-bit text is UTF-7 when asked for and it is well-formed UTF-7 with a block; "a+b" is no block.
        {"A+ImIDkQ.", TextEncoding::Utf7, TextEncoding::Utf7, Why::Ascii},
        {"A+ImIDkQ", TextEncoding::Utf7, TextEncoding::Utf7, Why::Ascii},
        {"1+-1", TextEncoding::Utf7, TextEncoding::Utf7, Why::Ascii},
        {"SELECT 1", TextEncoding::Utf7, TextEncoding::Utf8, Why::Ascii},
        {"SELECT a+b, 1+-1", TextEncoding::Utf7, TextEncoding::Utf8, Why::Ascii},
        {"A+ImIDkR.", TextEncoding::Utf7, TextEncoding::Utf8, Why::Ascii},
        {"A+ImIDkQ.", TextEncoding::Utf8, TextEncoding::Utf8, Why::Ascii},
        {QByteArray("S\0E\0", 4), TextEncoding::Ansi, TextEncoding::Utf16LE, Why::Utf16},
        {QByteArray("\0S\0E", 4), TextEncoding::Ansi, TextEncoding::Utf16BE, Why::Utf16},
        {QByteArray("S\0E\0L", 5), TextEncoding::Ansi, TextEncoding::Ansi, Why::Nul},
        {QByteArray("\x3D\xD8S\0", 4), TextEncoding::Utf8, TextEncoding::Utf8, Why::Nul}, // lone surrogate
        // One NUL in UTF-8 text of even length makes no UTF-16, at an even or an odd offset.
        {QByteArray("SELECT 1\0 FROM DUAL;", 20), TextEncoding::Utf16LE, TextEncoding::Utf16LE, Why::Nul},
        {QByteArray("SELECT 1 \0FROM DUAL;", 20), TextEncoding::Ansi, TextEncoding::Ansi, Why::Nul},
        {"\xD6\xD0\xCE\xC4", TextEncoding::Utf8, TextEncoding::Ansi, Why::Only},
        {"\xE4\xB8\xAD", TextEncoding::Ansi, TextEncoding::Utf8, Why::Only},
        // GBK's euro sign is GBK.
        {"\x80 5", TextEncoding::Utf8, TextEncoding::Ansi, Why::Only},
        {gbkAlsoUtf8, TextEncoding::Utf8, TextEncoding::Ansi, Why::Weighed},
        {gbkAlsoUtf8, TextEncoding::Utf16LE, TextEncoding::Ansi, Why::Weighed},
        {utf8AlsoGbk, TextEncoding::Ansi, TextEncoding::Utf8, Why::Weighed},
        // Two-byte letters of UTF-8 are no common hanzi of GBK, however their pairs fall.
        {QStringLiteral("José").toUtf8(), TextEncoding::Ansi, TextEncoding::Utf8, Why::Weighed},
        {QStringLiteral("да").toUtf8(), TextEncoding::Utf8, TextEncoding::Utf8, Why::Weighed},
        {QStringLiteral("да, конечно").toUtf8(), TextEncoding::Ansi, TextEncoding::Utf8, Why::Weighed},
        // A common word against two hanzi nobody writes together: the word, whatever the option.
        {QStringLiteral("да").toUtf8(), TextEncoding::Ansi, TextEncoding::Utf8, Why::Weighed},
        {QStringLiteral("主页").toUtf8(), TextEncoding::Ansi, TextEncoding::Utf8, Why::Weighed},
        {"\xD7\xB4\xCC\xAC", TextEncoding::Utf8, TextEncoding::Ansi, Why::Weighed}, // 状态
        // A combining grave accent alone, which nobody writes, or a rare hanzi beyond GB2312: the
        // option holds.
        {"\xCC\x80", TextEncoding::Ansi, TextEncoding::Ansi, Why::Even},
        {"\xCC\x80", TextEncoding::Utf8, TextEncoding::Utf8, Why::Weighed},
        // No 8-bit encoding reads them; asked for UTF-16, its reading (a hanzi) holds.
        {"\x80\xFF", TextEncoding::Utf16BE, TextEncoding::Utf16BE, Why::Weighed},
        {"\x80\xFF", TextEncoding::Utf8, TextEncoding::Utf8, Why::Nothing},
    };
    for (const Case& c : cases) {
        Why why = Why::Nothing;
        EXPECT_EQ(zq::SniffEncoding(c.bytes, c.asked, &why), c.kind) << c.bytes.toHex().constData() << " " << c.asked;
        EXPECT_EQ(why, c.why) << c.bytes.toHex().constData() << " " << c.asked;
        // Fed in pieces, the same.
        zq::TextSniffer sniffer;
        for (qsizetype at = 0; at < c.bytes.size(); ++at)
            sniffer.feed(QByteArrayView(c.bytes).sliced(at, 1));
        EXPECT_EQ(sniffer.verdict(c.asked), c.kind) << c.bytes.toHex().constData();
    }
}

TEST(TextSniffer, PiecesOfAnySizeGiveTheVerdictOfTheWhole)
{
    // Long enough for the word-at-a-time paths, with what they must stop at: characters past
    // ASCII, NULs, surrogates, "+" of UTF-7, a surrogate pair split across pieces.
    const QString sql = QStringLiteral("SELECT '中文 𝄞', a+b FROM DUAL; -- 注释\r\n\tCOMMIT;\n").repeated(5);
    const QByteArray files[] = {
        sql.toUtf8(),
        TextEncoding::of(TextEncoding::Utf16LE).encode(sql),
        TextEncoding::of(TextEncoding::Utf16BE).encode(sql).mid(1),
        zq::AnsiEncode(sql),
        zq::Utf7Encode(sql),
        "SELECT 1 FROM DUAL; SELECT a+-b FROM T WHERE C = 'x';" + QByteArray("\0\xD8\x3D\xDE", 4) + sql.toUtf8(),
    };
    for (const QByteArray& file : files) {
        for (TextEncoding::Kind asked : {TextEncoding::Ansi, TextEncoding::Utf7, TextEncoding::Utf8, TextEncoding::Utf16LE}) {
            zq::TextSniffer::Why whole;
            const TextEncoding::Kind kind = zq::SniffEncoding(file, asked, &whole);
            for (qsizetype step = 1; step <= 17; ++step) {
                zq::TextSniffer sniffer;
                for (qsizetype at = 0; at < file.size(); at += step)
                    sniffer.feed(QByteArrayView(file).sliced(at, std::min(step, file.size() - at)));
                zq::TextSniffer::Why why;
                EXPECT_EQ(sniffer.verdict(asked, &why), kind) << file.left(8).toHex().constData() << " step " << step;
                EXPECT_EQ(why, whole) << file.left(8).toHex().constData() << " step " << step;
            }
        }
    }
}

TEST(TextSniffer, TheOptionHoldsAgainstSlightEvidence)
{
    // Short GBK Chinese whose bytes also read as a few letters: under ANSI always GBK.
    for (const QString& text : {QStringLiteral("目录"), QStringLiteral("女"), QStringLiteral("小写"), QStringLiteral("小"),
                                QStringLiteral("谢谢"), QStringLiteral("每位"), QStringLiteral("末尾"), QStringLiteral("某某"),
                                QStringLiteral("WHERE SEX = '女'")}) {
        const QByteArray gbk = zq::AnsiEncode(text);
        ASSERT_TRUE(zq::SniffEncoding(gbk, TextEncoding::Ansi) == TextEncoding::Ansi) << qPrintable(text);
        EXPECT_EQ(TextEncoding::of(TextEncoding::Ansi).decodeFile(gbk), text);
    }
    // UTF-8 of letters that also pair into GBK: UTF-8 under either option.
    for (const QString& text :
         {QStringLiteral("('Trương', 'Hương')"), QStringLiteral("Հայաստանի Հանրապետություն"), QStringLiteral("שלום עולם"),
          QStringLiteral("ייִדיש"), QStringLiteral("Oʻzbekiston"), QStringLiteral("زبان فارسی"), QStringLiteral("پښتو ژبه"),
          QStringLiteral("Хөдөлгөөн"), QStringLiteral("Түндүк"), QStringLiteral("Тоҷикистон")}) {
        for (TextEncoding::Kind asked : {TextEncoding::Utf8, TextEncoding::Ansi})
            EXPECT_EQ(TextEncoding::of(asked).decodeFile(text.toUtf8()), text) << qPrintable(text) << " asked " << asked;
    }
    // A combining mark after a letter: UTF-8 under UTF-8. Under ANSI its GBK reading, a hanzi after
    // a letter, is nearly as likely, and the option holds.
    const QString marked = QStringLiteral("Az\u0327");
    EXPECT_EQ(TextEncoding::of(TextEncoding::Utf8).decodeFile(marked.toUtf8()), marked);
    EXPECT_EQ(zq::SniffEncoding(marked.toUtf8(), TextEncoding::Ansi), TextEncoding::Ansi);
}

TEST(TextSniffer, AChineseTeamsScriptsReadAsWritten)
{
    // GBK scripts of one or two hanzi in a statement, simplified and traditional, under ANSI and
    // under the default UTF-8; punctuation and symbols of running text, and a script that no
    // dictionary holds, in UTF-8 under both.
    struct Case {
        QString text;
        bool gbk;
        QList<TextEncoding::Kind> options;
    };
    const QList<TextEncoding::Kind> both = {TextEncoding::Ansi, TextEncoding::Utf8};
    const Case cases[] = {
        {QStringLiteral("INSERT INTO T VALUES ('女')"), true, both},
        {QStringLiteral("INSERT INTO T VALUES ('某某')"), true, both},
        {QStringLiteral("-- 谢谢\n"), true, both},
        {QStringLiteral("UPDATE T SET C = '末' WHERE ID = 1;"), true, {TextEncoding::Ansi}},
        {QStringLiteral("UPDATE T SET C = '斜' WHERE ID = 1;"), true, {TextEncoding::Ansi}},
        {QStringLiteral("SELECT '類別', '視訊' FROM DUAL;"), true, both},
        {QStringLiteral("-- 頁碼"), true, {TextEncoding::Ansi}},
        {QStringLiteral("UPDATE T SET MSG = '«%s»' WHERE ID = 1;"), false, both},
        {QStringLiteral("SELECT '¿Qué?' FROM DUAL;"), false, both},
        {QStringLiteral("-- 2 × 3"), false, both},
        {QStringLiteral("-- Le fichier «\u00A0%s\u00A0» est introuvable\u00A0!"), false, both},
        {QStringLiteral("UPDATE T SET NAME = 'ދިވެހިރާއްޖެ' WHERE ID = 1;"), false, both},
        {QStringLiteral("INSERT INTO T VALUES ('Ω')"), false, {TextEncoding::Utf8}},
        // Greek letters as symbols, which text of every language holds, beside a traditional hanzi
        // or a rare one that GBK holds beyond GB2312 (蟻, 渭): as written under ANSI too.
        {QStringLiteral("INSERT INTO T VALUES ('ρ');\n"), false, both},
        {QStringLiteral("-- ρ\n"), false, both},
        {QStringLiteral("INSERT INTO T VALUES ('μ');\n"), false, both},
        {QStringLiteral("UPDATE T SET C = '_Ոճ.' WHERE ID = 1;"), false, {TextEncoding::Utf8}},
        {QStringLiteral("UPDATE T SET C = '©' WHERE ID = 1;"), false, {TextEncoding::Utf8}},
        {QStringLiteral("SELECT '客户名称', 'José', 'Привет' FROM DUAL; -- 注释"), false, both},
        // A hanzi that is a word alone beside ASCII, where the same bytes in UTF-8 are a letter
        // that starts and ends words of its script but is seldom one (Hebrew, Cyrillic); and an
        // accented letter alone under ANSI.
        {QStringLiteral("UPDATE T SET C = '帧 %d (%d%s)' WHERE ID = 1;"), true, both},
        {QStringLiteral("-- Teletext 页\n"), true, both},
        {QStringLiteral("UPDATE T SET C = 'é' WHERE ID = 1;"), false, both},
        // An apostrophe within text, or one doubled in a literal, ends no literal: the words after
        // it are the text's.
        {QStringLiteral("-- Methu cysylltu â'r gweinydd. Mae'n rhaid i chi roi enw ar gyfer y gweinydd.\n"), false, both},
        {QStringLiteral("UPDATE T SET C = 'Methu cysylltu â''r gweinydd. Mae''n rhaid i chi roi enw ar gyfer y gweinydd.' WHERE ID = 1;"), false, both},
        // The words of prose before its only accented letter are the text's too; lowercase code
        // before a literal or a comment is not.
        {QStringLiteral("UPDATE T SET C = 'Genera formati multipli e il suo principale è ODT.' WHERE ID = 1;"), false, both},
        {QStringLiteral("-- un server scritto in Python, il cui scopo principale è\n"), false, both},
        {QStringLiteral("update t set c = '末' where id = 1;\n"), true, {TextEncoding::Ansi}},
        {QStringLiteral("select name from t where id = 1 -- 谢谢\n"), true, both},
        {QStringLiteral("UPDATE T SET C = 'Annodex 視訊' WHERE ID = 1;"), true, both},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = c.gbk ? zq::AnsiEncode(c.text) : c.text.toUtf8();
        for (TextEncoding::Kind asked : c.options)
            EXPECT_EQ(TextEncoding::of(asked).decodeFile(bytes), c.text) << qPrintable(c.text) << " asked " << asked;
    }
}

TEST(TextEncoding, AFileReadInPiecesReadsAsWhole)
{
    // Pieces far smaller than a line, and lines in every encoding: the pieces together are the
    // text decodeFile reads, with the same verdict, and no piece cuts a character or a CR LF.
    const QString lines = QStringLiteral("SELECT '中文' FROM DUAL\r\n/\r\n\n𝄞 x\rREM 末行\n");
    struct Case {
        TextEncoding::Kind asked;
        QByteArray bytes;
    };
    const Case cases[] = {
        {TextEncoding::Utf8, lines.toUtf8()},
        {TextEncoding::Utf8, TextEncoding::of(TextEncoding::Utf8).preamble() + lines.toUtf8()},
        {TextEncoding::Utf8, lines.toUtf8() + "\xE4\xB8\nA\n"}, // unclean in a later piece
        {TextEncoding::Utf16LE, TextEncoding::of(TextEncoding::Utf16LE).encode(lines)},
        {TextEncoding::Ansi, TextEncoding::of(TextEncoding::Utf16BE).preamble()
                                 + TextEncoding::of(TextEncoding::Utf16BE).encode(lines)},
        {TextEncoding::Utf16LE, TextEncoding::of(TextEncoding::Utf16LE).encode(lines) + "A"}, // odd length
        {TextEncoding::Ansi, TextEncoding::of(TextEncoding::Ansi).encode(QStringLiteral("中文\n/\n表\n"))},
        {TextEncoding::Ansi, QByteArray("A\n\xFF\xFF\nB")},
        {TextEncoding::Utf7, TextEncoding::of(TextEncoding::Utf7).encode(lines)},
        {TextEncoding::Utf8, QByteArray("no line break at all")},
        // UTF-8 without a mark asked for in another encoding: the whole file decides, also where
        // the first piece alone would say otherwise.
        {TextEncoding::Utf16LE, lines.toUtf8()},
        {TextEncoding::Ansi, lines.toUtf8() + "\xD6\xD0\n"},
        {TextEncoding::Utf16LE, "SELECT 1" + QByteArray("\0\n", 2)},
        {TextEncoding::Utf8, QByteArray()},
    };
    for (const Case& c : cases) {
        bool clean = false;
        TextEncoding::Kind used = TextEncoding::Ansi;
        const QString whole = TextEncoding::of(c.asked).decodeFile(c.bytes, &clean, &used);
        for (qsizetype pieceBytes : {4, 7, 1 << 20}) {
            QByteArray bytes = c.bytes;
            QBuffer file(&bytes);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            zq::TextFilePieces pieces(file, TextEncoding::of(c.asked), pieceBytes);
            QString text, piece;
            while (pieces.next(piece)) {
                EXPECT_TRUE(piece.isValidUtf16() || !clean) << c.bytes.toHex().constData();
                EXPECT_FALSE(piece.endsWith(u'\r') && text.size() + piece.size() < whole.size())
                    << "a CR LF cut between pieces";
                text += piece;
            }
            EXPECT_EQ(text, whole) << c.bytes.toHex().constData() << " in pieces of " << pieceBytes;
            EXPECT_EQ(pieces.clean(), clean) << c.bytes.toHex().constData();
            EXPECT_EQ(pieces.used(), used) << c.bytes.toHex().constData();
            EXPECT_FALSE(pieces.readFailed());
        }
    }
}

} // namespace
