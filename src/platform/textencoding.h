#pragma once
// The text encodings of the files the program writes and reads for the user: UTF-7, UTF-8,
// UTF-16 in both byte orders and the legacy "ANSI" code page. One shared object per encoding;
// callers never create or free them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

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

    // A whole file's text: a byte-order mark, when there is one, decides the encoding; without
    // one, what the bytes are (SniffEncoding, asked for this encoding).
    QString decodeFile(const QByteArray& bytes) const;
    // decodeFile that also says whether the bytes were clean text of the encoding that read them
    // (used): no byte sequence that encoding lacks and no NUL character, which text files never
    // hold and binary files do.
    QString decodeFile(const QByteArray& bytes, bool* clean, Kind* used = nullptr) const;
    // The encoding's name for messages: "UTF-8", "UTF-16LE", "ANSI (GBK)" ...
    QString name() const;

    TextEncoding(const TextEncoding&) = delete;
    TextEncoding& operator=(const TextEncoding&) = delete;

    // The byte-order mark at the start of bytes and the encoding it names; 0 and this encoding
    // when there is none (decodeFile then looks at the bytes).
    qsizetype markOf(QByteArrayView bytes, Kind* used) const;
    // The text of bytes without a mark in this encoding, and whether they were clean (as
    // decodeFile says).
    QString decodeClean(QByteArrayView bytes, bool* clean) const;

private:
    explicit TextEncoding(Kind kind) : kind_(kind) {}
    Kind kind_;
};

// A text file decoded a piece at a time, as decodeFile decodes it whole: the file is never held
// whole, in bytes or in text. Every piece but the last ends after a line feed, where no encoding
// here cuts a character.
class TextFilePieces {
public:
    TextFilePieces(QIODevice& file, const TextEncoding& encoding, qsizetype pieceBytes = qsizetype(1) << 20);
    // The next piece of the text; false at the end of the file or when it cannot be read.
    bool next(QString& text);
    // The encoding that reads the file, once the first piece is read.
    TextEncoding::Kind used() const { return used_; }
    // Every piece so far was clean text of that encoding.
    bool clean() const { return clean_; }
    bool readFailed() const { return failed_; }

private:
    // The encoding of a file without a byte-order mark, as decodeFile chooses it; false when the
    // file cannot be read.
    bool ChooseUnmarked();

    QIODevice& file_;
    const TextEncoding* encoding_;
    TextEncoding::Kind used_;
    qsizetype pieceBytes_;
    QByteArray bytes_; // read and not yet decoded
    bool started_ = false;
    bool atEnd_ = false;
    bool clean_ = true;
    bool failed_ = false;
};

// UTF-7 (RFC 2152). The encoder writes letters, digits, the blank, TAB, CR, LF and ' ( ) , - . / : ?
// directly and everything else in base64 blocks; the decoder reads any valid UTF-7.
QByteArray Utf7Encode(const QString& text);
QString Utf7Decode(const QByteArray& bytes);
// The value of a base64 digit of UTF-7; -1 for any other character.
int Utf7Base64Value(char c);

} // namespace zq
