#pragma once
// The deadlocks of a database's alert logs: each line that starts with the deadlock message
// gives one deadlock, its time the line before it and its trace file the rest of the line.
// Files are read as they stream by, so memory does not grow with the size of a log.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;

struct TDeadLockItem {
    QString Date; // the line before the message; empty when the message is the first line
    QString Path; // the trace file, ".trc." written ".trc"
};

// Feeds the bytes of one alert log and collects its deadlocks. The text is read by its
// byte-order mark, else in the legacy code page. A message line without a file adds nothing.
class TAlertLogScanner {
public:
    void Add(const char* data, qsizetype size);
    // The last line when the file does not end with a line break.
    void Finish();

    std::vector<TDeadLockItem> Items;

private:
    enum class Mode { Start, Ansi, Utf8, Utf16LE, Utf16BE };
    void Scan(const char* data, qsizetype size);
    // One line without its LF; returns its length without a CR.
    qsizetype Line(const char* data, qsizetype size);
    QString Decode(const QByteArray& bytes) const;

    Mode mode_ = Mode::Start;
    QByteArray head_;    // the first bytes, until the mark is known
    QByteArray pending_; // the start of a line cut by the end of a chunk
    const char* previous_ = nullptr; // the line before, in the chunk or in kept_
    qsizetype previousSize_ = 0;
    QByteArray kept_;
    QByteArray wide_;    // an odd byte of UTF-16 left over
};

// Streams a file (device open for reading) through a scanner in chunks; stop, asked after each
// chunk, ends the scan early with false.
bool ScanAlertLog(QIODevice& device, std::vector<TDeadLockItem>& items, const std::function<bool()>& stop = {});
