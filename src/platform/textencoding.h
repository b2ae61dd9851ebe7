#pragma once
// The text encodings of the files the program writes and reads for the user: UTF-7, UTF-8,
// UTF-16 in both byte orders and the legacy "ANSI" code page. One shared object per encoding;
// callers never create or free them.

#include <QByteArray>
#include <QString>

namespace zq {

class TextEncoding {
public:
    enum Kind { Ansi, Utf7, Utf8, Utf16LE, Utf16BE };

    static const TextEncoding& of(Kind kind);

    Kind kind() const { return kind_; }
    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;
    // The byte-order mark written at the start of a file; empty for UTF-7 and ANSI.
    QByteArray preamble() const;

    // A whole file's text: a byte-order mark, when there is one, decides the encoding;
    // otherwise this encoding does.
    QString decodeFile(const QByteArray& bytes) const;
    // decodeFile that also says whether the bytes were clean text of the encoding that read them
    // (used): no byte sequence that encoding lacks and no NUL character, which text files never
    // hold and binary files do.
    QString decodeFile(const QByteArray& bytes, bool* clean, Kind* used = nullptr) const;
    // The encoding's name for messages: "UTF-8", "UTF-16LE", "ANSI (GBK)" ...
    QString name() const;

    TextEncoding(const TextEncoding&) = delete;
    TextEncoding& operator=(const TextEncoding&) = delete;

private:
    explicit TextEncoding(Kind kind) : kind_(kind) {}
    Kind kind_;
};

// UTF-7 (RFC 2152). The encoder writes letters, digits, the blank, TAB, CR, LF and ' ( ) , - . / : ?
// directly and everything else in base64 blocks; the decoder reads any valid UTF-7.
QByteArray Utf7Encode(const QString& text);
QString Utf7Decode(const QByteArray& bytes);

} // namespace zq
