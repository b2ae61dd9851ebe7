#pragma once
// The scans of the files the utilities write, to list what a dump holds: the export dump's users
// and tables, read by the marker lines "CONNECT <user>" and "TABLE <name>". A file is read in
// chunks of any size; lines are cut at line feeds with the unfinished line carried to the next
// chunk, so a marker or a legacy-code-page character split by a chunk's edge is read whole and
// the result does not depend on the chunk size.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

// Cuts bytes fed in pieces into lines ended by "\n" and hands on each complete line that starts
// with one of the prefixes. Lines longer than maxLine (binary rows) are passed over unread, so the
// memory held does not grow with them; the text after the last line feed is no line.
class TLineCutter {
public:
    using TOnLine = std::function<void(QByteArrayView line)>;
    TLineCutter(QList<QByteArray> prefixes, qsizetype maxLine, TOnLine onLine);
    void Feed(QByteArrayView bytes);

private:
    bool Wanted(QByteArrayView start) const;
    void Hand(QByteArrayView line) const;

    QList<QByteArray> prefixes_;
    qsizetype maxLine_;
    TOnLine onLine_;
    QByteArray partial_;
    bool skipping_ = false;
};

// Reads fileName in chunks of chunkSize bytes into feed; stop is asked after each chunk and ends
// the read. True when the end was reached. Raises EzqError naming the file when it cannot be
// read.
bool ReadInChunks(const QString& fileName, qsizetype chunkSize, const std::function<bool()>& stop,
                  const std::function<void(QByteArrayView)>& feed);

// A list of texts, each once whatever its letter case, in the order first added.
class TDistinctList {
public:
    // Appends value unless the list holds it in any letter case; the text as listed.
    QString Add(const QString& value);
    const QStringList& Items() const { return items_; }

private:
    QStringList items_;
    QHash<QString, qsizetype> index_; // case-folded text to its place
};

// What an export dump holds: its users (the exporting user first, then those of the CONNECT
// lines) and its "USER.TABLE" entries, each once whatever the letter case, in the order found.
struct TDumpContent {
    QStringList Users;
    QStringList Tables;
    bool Complete = false; // the scan reached the end of the file
};

// The export dump scan, fed in pieces. The header (the first 128 bytes) names the exporting user
// on its line starting with "D" (a full or table export) or "U" (a user export); tables before the
// first CONNECT line belong to that user, or without one to the first CONNECT user.
class TDumpScanner {
public:
    TDumpScanner();
    void Feed(QByteArrayView bytes);
    // The content found; IsDump tells whether the header was an export dump's.
    TDumpContent Finish();
    bool IsDump() const { return isDump_; }
    // The header has been read: IsDump tells.
    bool HeaderRead() const { return headerDone_; }

private:
    void Header();
    void Line(QByteArrayView line);

    TLineCutter cutter_;
    QByteArray header_;
    bool headerDone_ = false;
    bool isDump_ = false;
    QString user_;
    TDistinctList users_, tables_;
    TDistinctList orphans_; // tables before any user is known
};

// Scans the export dump fileName; stop is asked between chunks (an interrupted scan is not
// Complete). Raises EzqError naming the file when it cannot be read or is no export dump, which
// the first chunk's header tells: the rest of such a file is not read.
TDumpContent ScanExportDump(const QString& fileName, const std::function<bool()>& stop);
