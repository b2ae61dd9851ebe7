/*
 * Turns a text file's bytes into LF-joined text plus a record of how they were laid out, and turns
 * such text back into bytes. DecodeTextFile fills that record and encodes the result once more to
 * learn whether the text alone can reproduce the file. Saving goes through EncodeTextFile and
 * WriteFileBytes, so the format that was read has to travel with the text until then. The
 * remaining functions word the warning and the questions put to the user.
 */
#include "core/zqtextfile.h"

#include "core/zqsub.h"
#include "platform/regularfile.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"

#include <QDir>
#include <algorithm>

using zq::TextEncoding;

TzqTextFormat NewTextFormat(const TextEncoding& encoding, bool finalBreak)
{
    TzqTextFormat format;
    format.Kind = encoding.kind();
    format.Mark = format.Kind == TextEncoding::Utf16LE || format.Kind == TextEncoding::Utf16BE;
    format.FinalBreak = finalBreak;
    return format;
}

QByteArray NewFileMark(const TextEncoding& encoding)
{
    return NewTextFormat(encoding).Mark ? encoding.preamble() : QByteArray();
}

QStringList TzqTextRead::Lines() const
{
    // Splitting an empty text gives one empty line, which is right for a file holding just a line
    // break but wrong for an empty file; FinalBreak tells the two apart.
    if (Text.isEmpty() && !Format.FinalBreak)
        return {};
    return Text.split(u'\n');
}

TzqTextRead DecodeTextFile(const QByteArray& bytes, const TextEncoding& asked)
{
    TzqTextRead read;
    TzqTextFormat& format = read.Format;
    TextEncoding::Kind marked;
    format.Mark = asked.markOf(bytes, &marked) > 0;
    QString text = asked.decodeFile(bytes, &format.Clean, &format.Kind);

    // The first break stands for all: "a\r\nb\nc" is taken as CR LF and would encode as
    // "a\r\nb\r\nc", so the comparison below keeps its bytes in Original.
    const auto breakAt = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (breakAt != text.cend())
        format.LineBreak = QStringView(text).sliced(breakAt - text.cbegin()).startsWith(u"\r\n")
            ? QStringLiteral("\r\n") : QString(*breakAt);
    // Pairs go before lone CRs, or each CR LF would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    format.FinalBreak = text.endsWith(u'\n');
    if (format.FinalBreak)
        text.chop(1);
    read.Text = text;
    // Original is still empty here, so this call really encodes instead of handing stored bytes
    // back.
    if (EncodeTextFile(text, format) != bytes)
        format.Original = std::make_pair(bytes, text);
    return read;
}

QByteArray EncodeTextFile(const QString& text, const TzqTextFormat& format)
{
    // One changed character makes this comparison fail, and the whole text is then encoded anew.
    if (format.Original && format.Original->second == text)
        return format.Original->first;
    QString out = text;
    if (format.LineBreak != QStringLiteral("\n"))
        out.replace(u'\n', format.LineBreak);
    if (format.FinalBreak)
        out += format.LineBreak;
    const TextEncoding& encoding = TextEncoding::of(format.Kind);
    if (format.Kind == TextEncoding::Ansi) {
        // The fallback writes the UTF-8 mark even when format.Mark is false, because the next read
        // must not take the file for ANSI.
        if (const auto exact = zq::AnsiEncodeExact(out))
            return *exact;
        const TextEncoding& utf8 = TextEncoding::of(TextEncoding::Utf8);
        return utf8.preamble() + utf8.encode(out);
    }
    return (format.Mark ? encoding.preamble() : QByteArray()) + encoding.encode(out);
}

bool TextFitsFormat(const QString& text, const TzqTextFormat& format)
{
    return format.Kind != TextEncoding::Ansi || (format.Original && format.Original->second == text)
        || zq::AnsiEncodeExact(text);
}

TzqTextRead ReadTextFile(const QString& fileName, const TextEncoding& asked)
{
    QString error;
    const std::optional<QByteArray> bytes = zq::ReadRegularFile(fileName, kTextFileLimit, &error);
    if (!bytes)
        throw EzqError(error);
    return DecodeTextFile(*bytes, asked);
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes, bool privateFile)
{
    zq::SaveFile file(fileName);
    const bool opened = file.open(QIODevice::WriteOnly);
    // Before a byte is written: the file is never readable by others, not even for a moment.
    if (opened && privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The conditions run in order, so nothing is committed after a failed open or write.
    if (!opened || file.write(bytes) < 0 || !file.commit())
        throw EzqError(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void WriteTextFile(const QString& fileName, const QString& text, const TzqTextFormat& format, bool privateFile)
{
    WriteFileBytes(fileName, EncodeTextFile(text, format), privateFile);
}

QString TextFileWarning(const QString& fileName, TextEncoding::Kind kind)
{
    return QStringLiteral("文件“%1”不是可以识别的文本，已按 %2 编码读取，部分字符可能显示不正确。")
        .arg(QDir::toNativeSeparators(fileName), TextEncoding::of(kind).name());
}

QString TextFileOverwriteQuestion(const QString& fileName, TextEncoding::Kind kind)
{
    return QStringLiteral("文件“%1”是按 %2 编码读取的，其中有无法识别的字节，保存后这些字节可能无法保留。\r\n确定要保存吗？")
        .arg(QDir::toNativeSeparators(fileName), TextEncoding::of(kind).name());
}

QString TextFileWidenQuestion(const QString& fileName)
{
    return QStringLiteral("文本中的部分字符无法按 %1 编码保存到文件“%2”。\r\n要改为按 %3 编码保存吗？")
        .arg(TextEncoding::of(TextEncoding::Ansi).name(), QDir::toNativeSeparators(fileName),
             TextEncoding::of(TextEncoding::Utf8).name());
}
