#include "platform/textencoding.h"

#include "platform/textcodec.h"
#include "platform/textsniff.h"

#include <algorithm>

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

namespace zq {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isDirect(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\'' || c == u'(' || c == u')'
        || c == u',' || c == u'-' || c == u'.' || c == u'/' || c == u':' || c == u'?';
}

QByteArray bom(TextEncoding::Kind kind)
{
    switch (kind) {
    case TextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case TextEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case TextEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    default: return QByteArray();
    }
}

} // namespace

int Utf7Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QByteArray Utf7Encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'+') {
            out += "+-";
            ++i;
        } else if (isDirect(c)) {
            out += char(c);
            ++i;
        } else {
            // A base64 block of UTF-16 big-endian units, closed by "-".
            out += '+';
            quint32 bits = 0;
            int bitCount = 0;
            while (i < n && text[i].unicode() != u'+' && !isDirect(text[i].unicode())) {
                bits = (bits << 16) | text[i].unicode();
                bitCount += 16;
                while (bitCount >= 6) {
                    bitCount -= 6;
                    out += kBase64[(bits >> bitCount) & 0x3F];
                }
                ++i;
            }
            if (bitCount > 0)
                out += kBase64[(bits << (6 - bitCount)) & 0x3F];
            out += '-';
        }
    }
    return out;
}

QString Utf7Decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    int i = 0;
    const int n = int(bytes.size());
    while (i < n) {
        const char c = bytes[i];
        if (c != '+') {
            out += (uchar(c) < 0x80) ? QChar(uchar(c)) : QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        ++i;
        if (i < n && bytes[i] == '-') {
            out += QLatin1Char('+');
            ++i;
            continue;
        }
        quint32 bits = 0;
        int bitCount = 0;
        int value;
        while (i < n && (value = Utf7Base64Value(bytes[i])) >= 0) {
            bits = (bits << 6) | quint32(value);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                out += QChar(char16_t((bits >> bitCount) & 0xFFFF));
            }
            ++i;
        }
        // The "-" that closes a block belongs to it; leftover bits are padding.
        if (i < n && bytes[i] == '-')
            ++i;
    }
    return out;
}

const TextEncoding& TextEncoding::of(Kind kind)
{
    static const TextEncoding ansi(Ansi), utf7(Utf7), utf8(Utf8), le(Utf16LE), be(Utf16BE);
    switch (kind) {
    case Utf7: return utf7;
    case Utf8: return utf8;
    case Utf16LE: return le;
    case Utf16BE: return be;
    default: return ansi;
    }
}

QByteArray TextEncoding::encode(const QString& text) const
{
    switch (kind_) {
    case Ansi: return AnsiEncode(text);
    case Utf7: return Utf7Encode(text);
    case Utf8: return text.toUtf8();
    case Utf16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Utf16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    }
    return QByteArray();
}

QString TextEncoding::decode(const QByteArray& bytes) const
{
    switch (kind_) {
    case Ansi: return AnsiDecode(bytes);
    case Utf7: return Utf7Decode(bytes);
    // A leading U+FEFF here is text: the byte-order mark is decodeFile's business.
    case Utf8: return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom).decode(bytes);
    case Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom).decode(bytes);
    case Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::ConvertInitialBom).decode(bytes);
    }
    return QString();
}

QByteArray TextEncoding::preamble() const
{
    return bom(kind_);
}

QString TextEncoding::decodeFile(const QByteArray& bytes) const
{
    for (Kind k : {Utf8, Utf16LE, Utf16BE}) {
        const QByteArray mark = bom(k);
        if (bytes.startsWith(mark))
            return of(k).decode(bytes.mid(mark.size()));
    }
    return of(SniffEncoding(bytes, kind_)).decode(bytes);
}

qsizetype TextEncoding::markOf(QByteArrayView bytes, Kind* used) const
{
    for (Kind k : {Utf8, Utf16LE, Utf16BE}) {
        const QByteArray mark = bom(k);
        if (bytes.startsWith(mark)) {
            *used = k;
            return mark.size();
        }
    }
    *used = kind_;
    return 0;
}

QString TextEncoding::decodeClean(QByteArrayView body, bool* clean) const
{
    QString text;
    bool ok = true;
    switch (kind_) {
    case Utf8:
    case Utf16LE:
    case Utf16BE: {
        const auto encoding = kind_ == Utf8 ? QStringConverter::Utf8
                            : kind_ == Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        // Stateless: a sequence cut off at the end of the file is an error, not a wait for more.
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        // A byte left over from UTF-16's pairs is one replacement character, however short the
        // bytes before it.
        const bool odd = kind_ != Utf8 && body.size() % 2 != 0;
        text = decoder.decode(odd ? body.chopped(1) : body);
        if (odd)
            text += QChar(QChar::ReplacementCharacter);
        // The UTF-16 decoders let a lone surrogate through; UTF-8's reads an encoded one as an
        // error. A NUL character of UTF-8 is a NUL byte: no need to look through the text.
        ok = !decoder.hasError() && !odd && (kind_ == Utf8 ? !body.contains('\0') : text.isValidUtf16() && !text.contains(QChar(u'\0')));
        if (clean)
            *clean = ok;
        return text;
    }
    case Ansi:
        // GBK has no U+FFFD: one in the text stands for bytes that are no GBK.
        text = AnsiDecode(body.toByteArray());
        ok = !text.contains(QChar(QChar::ReplacementCharacter));
        break;
    case Utf7:
        // UTF-7 is 7-bit.
        for (char c : body)
            if (uchar(c) >= 0x80) {
                ok = false;
                break;
            }
        text = Utf7Decode(body.toByteArray());
        break;
    }
    if (ok && text.contains(QChar(u'\0')))
        ok = false;
    if (clean)
        *clean = ok;
    return text;
}

QString TextEncoding::decodeFile(const QByteArray& bytes, bool* clean, Kind* used) const
{
    Kind kind = kind_;
    const qsizetype skip = markOf(bytes, &kind);
    TextSniffer::Why why = TextSniffer::Why::Empty;
    if (skip == 0)
        kind = SniffEncoding(bytes, kind_, &why);
    if (used)
        *used = kind;
    // UTF-8 the sniff chose it read whole, without a NUL: no need to look for errors again.
    if (skip == 0 && kind == Utf8 && why != TextSniffer::Why::Nothing && why != TextSniffer::Why::Nul) {
        if (clean)
            *clean = true;
        return QString::fromUtf8(bytes);
    }
    QString text = of(kind).decodeClean(QByteArrayView(bytes).sliced(skip), clean);
    // UTF-16 asked for may pair a stray NUL away: the bytes are no text all the same.
    if (clean && why == TextSniffer::Why::Nul)
        *clean = false;
    return text;
}

TextFilePieces::TextFilePieces(QIODevice& file, const TextEncoding& encoding, qsizetype pieceBytes)
    : file_(file), encoding_(&encoding), used_(encoding.kind()), pieceBytes_(std::max<qsizetype>(pieceBytes, 4))
{
}

bool TextFilePieces::next(QString& text)
{
    text.clear();
    if (failed_ || (atEnd_ && bytes_.isEmpty()))
        return false;
    // Read on until a line feed after the first piece's worth, or the end.
    qsizetype cut = -1;
    qsizetype searched = 0;
    const auto lastLineFeed = [&](qsizetype from) {
        const char* d = bytes_.constData();
        if (used_ == TextEncoding::Utf16LE || used_ == TextEncoding::Utf16BE) {
            const int low = used_ == TextEncoding::Utf16LE ? 0 : 1;
            for (qsizetype i = (bytes_.size() & ~qsizetype(1)) - 2; i >= (from & ~qsizetype(1)); i -= 2)
                if (d[i + low] == '\n' && d[i + 1 - low] == 0)
                    return i + 2;
            return qsizetype(-1);
        }
        const qsizetype at = QByteArrayView(bytes_).sliced(from).lastIndexOf('\n');
        return at < 0 ? at : from + at + 1;
    };
    while (!atEnd_) {
        const qsizetype had = bytes_.size();
        bytes_.resize(had + pieceBytes_);
        const qint64 got = file_.read(bytes_.data() + had, pieceBytes_);
        if (got < 0) {
            failed_ = true;
            bytes_.clear();
            return false;
        }
        bytes_.resize(had + qsizetype(got));
        atEnd_ = got == 0;
        if (!started_ && (bytes_.size() >= 3 || atEnd_)) {
            started_ = true;
            const qsizetype mark = encoding_->markOf(bytes_, &used_);
            bytes_.remove(0, mark);
            searched = 0;
            if (mark == 0 && !ChooseUnmarked()) {
                failed_ = true;
                bytes_.clear();
                return false;
            }
        }
        if (started_ && !atEnd_ && (cut = lastLineFeed(searched)) > 0)
            break;
        searched = std::max<qsizetype>(0, bytes_.size() - 1);
    }
    if (cut < 0)
        cut = bytes_.size();
    bool ok = true;
    text = TextEncoding::of(used_).decodeClean(QByteArrayView(bytes_).first(cut), &ok);
    clean_ = clean_ && ok;
    bytes_.remove(0, cut);
    return true;
}

bool TextFilePieces::ChooseUnmarked()
{
    // The whole file decides, as it does for decodeFile: what is not read yet is sniffed and the
    // file put back where it was. A device that cannot go back is judged by what was read.
    TextSniffer sniffer;
    sniffer.feed(bytes_);
    if (!atEnd_ && !file_.isSequential()) {
        const qint64 at = file_.pos();
        QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
        for (qint64 got; (got = file_.read(chunk.data(), chunk.size())) != 0;) {
            if (got < 0)
                return false;
            sniffer.feed(QByteArrayView(chunk).first(qsizetype(got)));
        }
        if (!file_.seek(at))
            return false;
    }
    TextSniffer::Why why;
    used_ = sniffer.verdict(encoding_->kind(), &why);
    clean_ = why != TextSniffer::Why::Nul;
    return true;
}

QString TextEncoding::name() const
{
    switch (kind_) {
    case Ansi: return QStringLiteral("ANSI (GBK)");
    case Utf7: return QStringLiteral("UTF-7");
    case Utf8: return QStringLiteral("UTF-8");
    case Utf16LE: return QStringLiteral("UTF-16LE");
    case Utf16BE: return QStringLiteral("UTF-16BE");
    }
    return QString();
}

} // namespace zq
