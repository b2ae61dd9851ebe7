#pragma once
// The user's text files (scripts, templates, history entries, load-test scripts): read by one
// rule and written back as they were read. A byte-order mark decides the encoding; without one the
// bytes do (SniffEncoding); bytes no encoding reads cleanly are read in the encoding asked for,
// and the reader says so. What the reader found is kept so that the text, saved unchanged, gives
// the file's bytes back.

#include "platform/textencoding.h"

#include <QStringList>
#include <optional>

struct TzqTextFormat {
    zq::TextEncoding::Kind Kind = zq::TextEncoding::Utf8;
    bool Mark = false;                           // the file starts with a byte-order mark
    QString LineBreak = QStringLiteral("\r\n");  // the file's first line break; CR LF without one
    bool FinalBreak = false;                     // the last line ends with a line break
    bool Clean = true;    // false: no encoding read the bytes cleanly; Kind is the one asked for
    // The bytes read and their text, when writing the text would not give those bytes back
    // (bytes no encoding reads, mixed line breaks): an unchanged text writes them as they were.
    std::optional<std::pair<QByteArray, QString>> Original;
};

// How a new file is written: encoding, CR LF between lines. UTF-16 starts with its byte-order mark,
// without which no reader can tell its byte order for sure; UTF-8 goes without, as Oracle's tools
// want their scripts.
TzqTextFormat NewTextFormat(const zq::TextEncoding& encoding, bool finalBreak = false);
// The byte-order mark a new file of encoding starts with, as NewTextFormat writes it; empty for none.
QByteArray NewFileMark(const zq::TextEncoding& encoding);

struct TzqTextRead {
    QString Text; // lines joined by LF, without the last line's break
    TzqTextFormat Format;
    // The lines; none for an empty file.
    QStringList Lines() const;
};

// The text of a file's bytes, asked to read them in asked when they do not say.
TzqTextRead DecodeTextFile(const QByteArray& bytes, const zq::TextEncoding& asked);
// The bytes of text (lines joined by LF) in format: its encoding, mark and line breaks. Text that
// GBK cannot hold is written in UTF-8 with its mark, so that no character is lost and the file
// reads back as written: whoever saves for the user asks first (TextFitsFormat,
// TextFileWidenQuestion).
QByteArray EncodeTextFile(const QString& text, const TzqTextFormat& format);
// Whether EncodeTextFile writes text in format's own encoding.
bool TextFitsFormat(const QString& text, const TzqTextFormat& format);

// The largest text file read whole.
constexpr qint64 kTextFileLimit = qint64(256) << 20;

// Reads a regular file of at most kTextFileLimit bytes (zq::ReadRegularFile); raises EzqError
// naming the file when it cannot be read, or when its last save in place broke off (naming where
// its old content is whole).
TzqTextRead ReadTextFile(const QString& fileName, const zq::TextEncoding& asked);
// Writes text in format through a temporary file, so that a failure leaves the old file (or
// none) in place; raises EzqError naming the file and the reason when it cannot. A private file
// is readable and writable by its owner only.
void WriteTextFile(const QString& fileName, const QString& text, const TzqTextFormat& format, bool privateFile = false);
void WriteFileBytes(const QString& fileName, const QByteArray& bytes, bool privateFile = false);

// For a file that was not read cleanly: what the user is told when it opens, and asked before it
// is saved over; kind is the encoding it was read in.
QString TextFileWarning(const QString& fileName, zq::TextEncoding::Kind kind);
QString TextFileOverwriteQuestion(const QString& fileName, zq::TextEncoding::Kind kind);
// For text that the ANSI encoding cannot hold: whether to save it in UTF-8 instead.
QString TextFileWidenQuestion(const QString& fileName);
