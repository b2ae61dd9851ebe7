// libFuzzer target for the text encodings and the INI files of the work folder.
// Input: byte 0 chooses the encoding (modulo 5: ANSI, UTF-7, UTF-8, UTF-16LE, UTF-16BE); the rest
// is decoded as bytes in every encoding and as a file, must not crash, and read as UTF-16 units
// is text that every Unicode encoding must give back exactly. The same text, cut into values,
// goes through an INI file in the chosen encoding and must read back as written. The bytes read
// as a file a piece at a time (pieces of 4 to 16 bytes) give decodeFile's text and verdict, and the
// script splitter fed those pieces finds the statements it finds in the whole text.

#include "core/zqrunner.h"
#include "platform/textencoding.h"
#include "sqltext/zqscript.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using zq::TextEncoding;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasLoneSurrogate(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

const TextEncoding::Kind kKinds[] = {TextEncoding::Ansi, TextEncoding::Utf7, TextEncoding::Utf8, TextEncoding::Utf16LE,
                                     TextEncoding::Utf16BE};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const TextEncoding& chosen = TextEncoding::of(kKinds[data[0] % 5]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    const bool wellFormed = !hasLoneSurrogate(text);

    for (TextEncoding::Kind kind : kKinds) {
        const TextEncoding& e = TextEncoding::of(kind);
        e.decode(bytes);
        e.decodeFile(bytes);
        if (kind == TextEncoding::Ansi) {
            e.decode(e.encode(text));
            continue;
        }
        // UTF-7 writes any UTF-16 unit; the others need well-formed text.
        if (kind == TextEncoding::Utf7 || wellFormed) {
            check(e.decode(e.encode(text)) == text);
            check(e.decodeFile(e.preamble() + e.encode(text)) == text);
        }
    }

    {
        bool clean = false;
        TextEncoding::Kind used = TextEncoding::Ansi;
        const QString whole = chosen.decodeFile(bytes, &clean, &used);
        QByteArray copy = bytes;
        QBuffer file(&copy);
        check(file.open(QIODevice::ReadOnly));
        zq::TextFilePieces pieces(file, chosen, 4 + (data[0] / 5) % 13);
        QString text;
        TScriptSplitter split([&](QString& piece) {
            if (!pieces.next(piece))
                return false;
            text += piece;
            return true;
        });
        QStringList statements;
        while (!split.AtEnd())
            if (split.Step() && !split.Statement().isEmpty())
                statements << JoinLines(split.Statement());
        check(text == whole && pieces.clean() == clean && pieces.used() == used && !pieces.readFailed());
        check(statements == SplitScript(whole));
    }

    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/fuzz.ini");
    {
        QFile f(file);
        check(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TzqIniFile read(file, chosen); // any file reads
    read.ReadString(QStringLiteral("WHERE"), QStringLiteral("00"), QString());

    // The program writes its INI files in a Unicode encoding with its mark, UTF-8 where the chosen
    // one has none (ANSI, UTF-7): what any of them reads back is well-formed text.
    if (!wellFormed)
        return 0;
    QFile::remove(file);
    const QStringList values = text.split(QChar(u'|'));
    TzqIniFile ini(file, chosen);
    for (qsizetype i = 0; i < values.size() && i < 20; ++i)
        ini.WriteString(QStringLiteral("WHERE"), QString::number(i), values[i]);
    ini.UpdateFile();
    const TzqIniFile back(file, chosen);
    for (qsizetype i = 0; i < values.size() && i < 20; ++i)
        check(back.ReadString(QStringLiteral("WHERE"), QString::number(i), QStringLiteral("<missing>")) == values[i]);
    return 0;
}
