#pragma once
// The lines of a read-only text, asked for a page at a time, and searched. Two kinds: a text file
// of any size (`TzqTextFile`: a line index of every 64th line start, built once, in a worker if
// wanted, and the lines of a page decoded when asked for, so memory stays bounded by the index and
// the page, not the file) and lines held in memory that grow at the end without moving what is
// there (`TzqTextLog`, for the output of a running program).
//
// A line ends at LF; a CR before it is not part of the line, a NUL or form feed character reads as
// a blank. A text that ends with a line break ends with an empty line.

#include "platform/textencoding.h"

#include <QIODevice>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A place in the text: a line and a column in UTF-16 characters, both from 0.
struct TzqTextPos {
    qint64 Line = 0;
    qsizetype Col = 0;

    friend bool operator==(const TzqTextPos&, const TzqTextPos&) = default;
    friend auto operator<=>(const TzqTextPos&, const TzqTextPos&) = default;
};

class TzqTextLines {
public:
    virtual ~TzqTextLines() = default;
    // The lines known now (a file being indexed has more later).
    virtual qint64 Count() const = 0;
    // Up to count lines from first.
    virtual QStringList Lines(qint64 first, qint64 count) const = 0;
    // The first place of text after from (at or after it) going forward, or the last one that
    // starts before from going backward; false when there is none.
    virtual bool Find(const QString& text, TzqTextPos from, bool forward, bool matchCase, TzqTextPos* hit) const = 0;
};

class TzqTextFile final : public TzqTextLines {
public:
    // Each reader of the file opens its own device through open (a worker and the view read at
    // the same time); the device answers seek and read.
    using TOpener = std::function<std::unique_ptr<QIODevice>()>;

    // The encoding is the byte-order mark's, else what the bytes are (fallback where they do not say).
    TzqTextFile(TOpener open, zq::TextEncoding::Kind fallback);
    static std::shared_ptr<TzqTextFile> OfFile(const QString& path, zq::TextEncoding::Kind fallback);

    // Reads the byte-order mark and the size; false when the file cannot be read.
    bool Open();
    // Builds the line index (any thread, once, after Open); ends early when cancel turns true.
    void BuildIndex(const std::atomic<bool>& cancel);
    bool Indexed() const { return indexed_; }
    zq::TextEncoding::Kind Encoding() const { return kind_; }
    // The file's size (as far as the index reached, once built).
    qint64 Size() const;

    qint64 Count() const override;
    QStringList Lines(qint64 first, qint64 count) const override;
    // Searches the indexed part of the file.
    bool Find(const QString& text, TzqTextPos from, bool forward, bool matchCase, TzqTextPos* hit) const override;

    // A line longer than this many bytes shows (and is searched) only up to it.
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

private:
    // The byte offset of line (an indexed line); -1 when it is not.
    qint64 LineStart(QIODevice& device, qint64 line) const;
    QString DecodeText(const QByteArray& bytes) const;
    // A line's text from its bytes.
    QString Decode(const QByteArray& bytes) const;
    // The offset of the next line break at or after from in data (from on a character's start).
    qsizetype NextBreak(const char* data, qsizetype from, qsizetype size) const;

    TOpener open_;
    zq::TextEncoding::Kind kind_;
    int unit_ = 1;        // bytes of one code unit
    qint64 start_ = 0;    // after the byte-order mark
    qint64 size_ = 0;     // the file's size when opened
    mutable QMutex mutex_;
    std::vector<qint64> marks_; // the start of line k * kStep
    qint64 breaks_ = 0;         // line breaks found so far
    std::atomic<bool> indexed_{false};
};

class TzqTextLog final : public TzqTextLines {
public:
    qint64 Count() const override;
    QStringList Lines(qint64 first, qint64 count) const override;
    bool Find(const QString& text, TzqTextPos from, bool forward, bool matchCase, TzqTextPos* hit) const override;

    // Adds text at the end of the last line; its line breaks start new lines.
    void Append(const QString& text);

private:
    // A finished line's place: its UTF-8 bytes in one block.
    struct TLineRef {
        quint32 Block;
        quint32 Offset;
        quint32 Size;
    };
    QString LineText(qint64 line) const;

    // Finished lines are kept as UTF-8 in blocks of about a megabyte: a long log takes about its
    // size once, and nothing kept moves as it grows. The last line grows as text comes.
    std::deque<QByteArray> blocks_;
    std::deque<TLineRef> refs_;
    QString tail_;
};

// The text of a line as the views show it: no CR at its end, NUL and form feed characters as blanks.
QString CleanLine(QString line);
